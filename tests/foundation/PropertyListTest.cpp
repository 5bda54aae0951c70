#include "foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace pl = cv::PropertyList;

namespace
{

QDateTime utc(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString dataFile(const char* name)
{
    return QStringLiteral(CV_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

} // namespace

TEST(PropertyList, RoundTripOfAllValueTypesIsByteStable)
{
    const QVariantMap value{
        {QStringLiteral("text"), QStringLiteral("Caf\u00e9 & <Co> \"quoted\"")},
        {QStringLiteral("empty text"), QString()},
        {QStringLiteral("integer"), qint64(-42)},
        {QStringLiteral("large"), qint64(1) << 53},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("whole real"), 3.0},
        {QStringLiteral("flag"), true},
        {QStringLiteral("date"), utc(2069, 1, 19, 3, 14, 7)}, // the last second the format holds
        {QStringLiteral("old date"), utc(1970, 1, 1, 0, 0, 0)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("array"), QVariantList{qint64(1), QStringLiteral("x"), QVariantList()}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("inner"), false}}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.plist"));
    ASSERT_TRUE(pl::write(path, value));
    const QByteArray first = fileBytes(path);

    pl::ReadError error = pl::ReadError::Missing;
    const std::optional<QVariant> read = pl::read(path, &error);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(error, pl::ReadError::None);
    EXPECT_EQ(read->toMap(), value);
    EXPECT_EQ(read->toMap().value(QStringLiteral("integer")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(read->toMap().value(QStringLiteral("whole real")).typeId(), QMetaType::Double);

    ASSERT_TRUE(pl::write(path, *read));
    EXPECT_EQ(fileBytes(path), first);
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist"));
}

TEST(PropertyList, ReadsHandWrittenXmlAndBinaryForms)
{
    const std::optional<QVariant> xml = pl::read(dataFile("handwritten.plist"));
    ASSERT_TRUE(xml.has_value());
    const QVariantMap prefs = xml->toMap();
    EXPECT_EQ(prefs.value(QStringLiteral("kPreferencesAutoIncrementIndexNumber")), true);
    EXPECT_EQ(prefs.value(QStringLiteral("kPreferencesTitleSort")).toStringList(),
              (QStringList{QStringLiteral("the"), QStringLiteral("a")}));
    EXPECT_EQ(prefs.value(QStringLiteral("IndexCounter")), qint64(42));
    EXPECT_DOUBLE_EQ(prefs.value(QStringLiteral("Price")).toDouble(), 3.99);
    EXPECT_EQ(prefs.value(QStringLiteral("Label")), QStringLiteral("Caf\u00e9 & Co"));
    EXPECT_EQ(prefs.value(QStringLiteral("Saved")), utc(2011, 6, 15, 8, 30, 0));
    EXPECT_EQ(prefs.value(QStringLiteral("Blob")), QByteArray("Hello"));
    EXPECT_EQ(prefs.value(QStringLiteral("Empty")), QVariantMap());

    const std::optional<QVariant> binary = pl::read(dataFile("binary.plist"));
    ASSERT_TRUE(binary.has_value());
    const QVariantMap expected{
        {QStringLiteral("name"), QStringLiteral("Comic")},
        {QStringLiteral("count"), qint64(3)},
        {QStringLiteral("neg"), qint64(-2)},
        {QStringLiteral("price"), 2.5},
        {QStringLiteral("on"), false},
        {QStringLiteral("when"), utc(2020, 1, 2, 3, 4, 5)},
        {QStringLiteral("blob"), QByteArray("\x00\x01", 2)},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), qint64(1)}},
    };
    EXPECT_EQ(binary->toMap(), expected);
}

TEST(PropertyList, BadFilesReadAsErrors)
{
    QTemporaryDir dir;
    auto fileWith = [&dir](const char* name, const QByteArray& content) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    };
    const QByteArray binary = fileBytes(dataFile("binary.plist"));
    const struct {
        QString path;
        pl::ReadError error;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.plist")), pl::ReadError::Missing},
        {dir.path(), pl::ReadError::Unreadable},
        {fileWith("empty.plist", QByteArray()), pl::ReadError::NotAPropertyList},
        {fileWith("text.plist", "just some text"), pl::ReadError::NotAPropertyList},
        {fileWith("cut.plist", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"),
         pl::ReadError::NotAPropertyList},
        {fileWith("cutbinary.plist", binary.left(binary.size() / 2)),
         pl::ReadError::NotAPropertyList},
        {fileWith("header.plist", binary.left(8)), pl::ReadError::NotAPropertyList},
    };
    for (const auto& c : cases) {
        pl::ReadError error = pl::ReadError::None;
        EXPECT_FALSE(pl::read(c.path, &error).has_value()) << c.path.toStdString();
        EXPECT_EQ(error, c.error) << c.path.toStdString();
    }
}

// A value the format cannot carry fails the write and leaves the previous file as it was.
TEST(PropertyList, UnwritableValuesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.plist"));
    ASSERT_TRUE(pl::write(path, QVariantMap{{QStringLiteral("kept"), true}}));
    const QByteArray before = fileBytes(path);

    const QVariant unwritable[] = {
        QVariant(),
        QVariant(QPoint(1, 2)),
        QVariantMap{{QStringLiteral("nested"), QVariantList{QVariant()}}},
        utc(2100, 1, 1, 0, 0, 0), // past the format's 32-bit seconds
        QVariant(quint64(-1)),
    };
    for (const QVariant& value : unwritable) {
        EXPECT_FALSE(pl::toXml(value).has_value()) << value.typeName();
        EXPECT_FALSE(pl::write(path, value)) << value.typeName();
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(pl::write(dir.filePath(QStringLiteral("no/such/folder.plist")), true));
}
