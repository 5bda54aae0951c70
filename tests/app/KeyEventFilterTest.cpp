#include "app/lifecycle/KeyEventFilter.h"

#include "model/core/NotificationCenter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

// Routes the application's events through the filter, as the application object does.
class FilterInstaller : public QObject
{
public:
    explicit FilterInstaller(KeyEventFilter& filter)
        : m_filter(filter)
    {
        qApp->installEventFilter(this);
    }
    ~FilterInstaller() override { qApp->removeEventFilter(this); }

    // The keys typed here are taken by the field and never propagate to its parents, so the
    // filter sees each once, as the application object's dispatch does.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return m_filter.filter(watched, event);
    }

private:
    KeyEventFilter& m_filter;
};

class KeyEventFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        observer = notifications.addObserver(QString::fromLatin1(KeyEventFilter::kShiftKeyPressed),
                                             [this](const model::Notification&) { ++posted; });
        field.show();
        field.activateWindow();
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    }

    // Keys typed at the window take the path of real typing: the window first, then the field.
    QWindow* window() { return field.windowHandle(); }
    void keyClicks(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1(), modifiers);
    }

    model::NotificationCenter notifications;
    KeyEventFilter filter{notifications};
    model::ObserverHandle observer;
    QLineEdit field;
    int posted = 0;
};

TEST_F(KeyEventFilterTest, EachShiftedKeyPressIsAnnouncedOnce)
{
    FilterInstaller installer(filter);
    QTest::keyClick(window(), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(posted, 1);
    QTest::keyClick(window(), Qt::Key_A);
    EXPECT_EQ(posted, 1);
    // Shift pressed alone is a modifier, not a typed key.
    QTest::keyPress(window(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyRelease(window(), Qt::Key_Shift);
    EXPECT_EQ(posted, 1);
    keyClicks(QStringLiteral("AB"), Qt::ShiftModifier);
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(field.text().size(), 4);
}

TEST_F(KeyEventFilterTest, AReaderThatTakesTheKeysKeepsThemFromTheWindow)
{
    filter.setInterceptor([](QObject*, QEvent* event) {
        const auto* key = dynamic_cast<QKeyEvent*>(event);
        return key && !key->text().isEmpty() && key->text().at(0).isDigit();
    });
    FilterInstaller installer(filter);
    keyClicks(QStringLiteral("a1b2"));
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    // The announcement comes before the reader decides.
    QTest::keyClick(window(), Qt::Key_3, Qt::ShiftModifier);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
}

} // namespace
} // namespace cv::app
