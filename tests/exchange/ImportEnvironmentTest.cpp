// The environment an import's items see: defaults and the clock are read once per batch, yet a
// preference the import sets is seen at once, and the batch's time is the local time it was.

#include "exchange/ImportEnvironment.h"

#include "support/model/FakeModelEnvironment.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace cv::exchange
{
namespace
{

using model::test::FakeModelEnvironment;

// The tests run in UTC, where a time shifted to UTC would look right: this one runs in a zone
// west of it, and restores the zone afterwards.
class LocalZoneScope
{
public:
    explicit LocalZoneScope(const char* zone)
        : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZoneScope()
    {
        qputenv("TZ", m_previous);
        tzset();
    }
    LocalZoneScope(const LocalZoneScope&) = delete;
    LocalZoneScope& operator=(const LocalZoneScope&) = delete;

private:
    QByteArray m_previous;
};

TEST(ImportEnvironmentTest, DefaultsAreReadPerBatchAndAPreferenceSetThroughItAtOnce)
{
    FakeModelEnvironment base;
    base.defaults.insert(QStringLiteral("download"), 1);
    base.defaults.insert(QStringLiteral("update"), 1);
    ImportEnvironment environment(base);
    EXPECT_EQ(environment.userDefault(QStringLiteral("download")).toInt(), 1);
    EXPECT_EQ(environment.userDefault(QStringLiteral("update")).toInt(), 1);

    // Changed by the main thread meanwhile: the batch keeps what it read.
    base.defaults.insert(QStringLiteral("download"), 2);
    EXPECT_EQ(environment.userDefault(QStringLiteral("download")).toInt(), 1);
    // Set by the import itself: seen by the next item, and stored in the database's settings.
    environment.setPreference(QStringLiteral("update"), 3);
    EXPECT_EQ(environment.userDefault(QStringLiteral("update")).toInt(), 3);
    EXPECT_EQ(base.defaults.value(QStringLiteral("update")).toInt(), 3);
    environment.setPreference(QStringLiteral("update"), QVariant());
    EXPECT_FALSE(environment.userDefault(QStringLiteral("update")).isValid());

    environment.nextBatch();
    EXPECT_EQ(environment.userDefault(QStringLiteral("download")).toInt(), 2);
}

TEST(ImportEnvironmentTest, TheBatchClockIsTheMomentAndTheWallClockOfTheDatabasesClock)
{
    const LocalZoneScope zone("America/New_York");
    // Near the turn of a year and of a day, where a shift of the zone would show.
    const QDateTime clocks[] = {
        QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::LocalTime),
        QDateTime(QDate(2026, 1, 1), QTime(0, 15), Qt::LocalTime),
        QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::LocalTime),
        QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc()),
    };
    for (const QDateTime& clock : clocks) {
        SCOPED_TRACE(clock.toString(Qt::ISODate).toStdString());
        FakeModelEnvironment base;
        base.clock = clock;
        ImportEnvironment environment(base);
        for (int batch = 0; batch < 2; ++batch) {
            const QDateTime now = environment.now();
            EXPECT_EQ(now.toMSecsSinceEpoch(), clock.toMSecsSinceEpoch());
            EXPECT_EQ(now.date(), clock.date());
            EXPECT_EQ(now.time(), clock.time());
            EXPECT_EQ(now.toLocalTime(), clock.toLocalTime());
            EXPECT_EQ(QLocale::c().toString(now, QStringLiteral("yyyy MM dd HH")),
                      QLocale::c().toString(clock, QStringLiteral("yyyy MM dd HH")));
            environment.nextBatch();
        }
    }
}

} // namespace
} // namespace cv::exchange
