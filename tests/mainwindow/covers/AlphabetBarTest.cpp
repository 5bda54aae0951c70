/*
 * Drives the alphabet bar in a shown window with mouse clicks, resizes and menu actions, and
 * checks its labels, its signals and what it writes to the preferences. First letters handed to
 * the bar decide which labels react, and a click on one of those changes the selection and emits
 * selectionChanged. Hiding the bar or choosing another field lifts the selection again. The tests
 * read the preference store directly, so they see the stored values and the number of writes.
 */
#include "support/folders/MapPreferenceStore.h"

#include "mainwindow/covers/AlphabetBarSettings.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "ui/CBLinkLabel.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace cv
{
namespace
{

constexpr char kHideKey[] = "kPreferencesHideAlphabetBar";
constexpr char kFieldKey[] = "kPreferencesFirstLetterField";

// The bar above a splitter, as the main window holds them.
class AlphabetBarFixture : public testing::Test
{
protected:
    // The initialisers rely on the order in which the members are declared: store before settings,
    // and both settings and window before the bar that takes them.
    AlphabetBarFixture()
        : settings(store)
        , bar(new AlphabetBar(settings, &window))
        , splitter(new QSplitter(&window))
    {
        auto* layout = new QVBoxLayout(&window);
        // Without margins and spacing the bar is as wide as the window, and hiding it frees
        // exactly its own height for the splitter.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        // The stretch factor gives the spare height to the splitter, not to the bar.
        layout->addWidget(splitter, 1);
        splitter->addWidget(new QWidget);
        window.resize(700, 400);
    }

    // Waits until the window is exposed and then handles pending events, so that geometry and
    // clicks work on a finished layout.
    void show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }

    // Collects the texts in bar order, so comparing with a list checks the order as well.
    QStringList enabledLabels() const
    {
        QStringList texts;
        for (const CBLinkLabel* label : bar->labels()) {
            if (label->isEnabled())
                texts.append(label->text());
        }
        return texts;
    }

    // Members are destroyed in reverse order: the window deletes its child bar while the settings
    // and the store still exist.
    folders::test::MapPreferenceStore store;
    PreferenceAlphabetBarSettings settings;
    QWidget window;
    AlphabetBar* bar;
    QSplitter* splitter;
};

TEST_F(AlphabetBarFixture, LabelsWithoutItemsAreDisabled)
{
    show();
    ASSERT_EQ(bar->labels().size(), 28);
    EXPECT_EQ(enabledLabels(), QStringList{QStringLiteral("All")}) << "no field: only All reacts";

    struct Case {
        QStringList firstLetters;
        QStringList enabled;
    };
    // In "b;2" the semicolon separates two entries: b enables "B" and the digit enables "#". An
    // accented letter also falls under "#", the space before m is ignored and an empty text
    // enables nothing. The last case has no texts and must clear what the case before it enabled,
    // since all cases use the same bar.
    const Case cases[] = {
        {{QStringLiteral("b;2")}, {"All", "#", "B"}},
        {{QStringLiteral("É")}, {"All", "#"}},
        {{QStringLiteral("S;B"), QStringLiteral(" m"), QStringLiteral("")}, {"All", "B", "M", "S"}},
        {{}, {"All"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLetters.join(QLatin1Char('|')).toStdString());
        bar->setFirstLetters(c.firstLetters);
        EXPECT_EQ(enabledLabels(), c.enabled);
    }
}

TEST_F(AlphabetBarFixture, ClickingALetterChoosesItOnlyWhenItHasItems)
{
    show();
    bar->setFirstLetters({QStringLiteral("M"), QStringLiteral("s")});
    // The spy starts after the letters are set, so it counts only what the clicks cause.
    QSignalSpy chosen(bar, &AlphabetBar::selectionChanged);

    QTest::mouseClick(bar->label('A'), Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 0) << "A has no items";
    EXPECT_EQ(bar->selection(), 0);

    QTest::mouseClick(bar->label('M'), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toInt(), int('M'));
    EXPECT_EQ(bar->selection(), int('M'));
    EXPECT_TRUE(bar->label('M')->styleSheet().contains(QLatin1String("rgb(10, 112, 150)")));
    // This colour marks the chosen label, so it must have left "All" when "M" took it.
    EXPECT_FALSE(bar->label(0)->styleSheet().contains(QLatin1String("rgb(10, 112, 150)")));

    QTest::mouseClick(bar->label(0), Qt::LeftButton);
    EXPECT_EQ(bar->selection(), 0);
}

TEST_F(AlphabetBarFixture, LabelsAreLaidOutOverTheBarWidth)
{
    show();
    struct Case {
        int width;
        int allWidth;
        int letterWidth;
        int pitch;
    };
    // The labels stand 2 pixels apart: "All" starts at 5 and is 30 wide, so "#" starts at 37. At
    // width 700 a letter is 21 wide, which makes the pitch 23; at 500 it is 18 and 20.
    for (const Case c : {Case{700, 30, 21, 23}, Case{500, 30, 18, 20}}) {
        SCOPED_TRACE(c.width);
        window.resize(c.width, 400);
        QApplication::processEvents();
        ASSERT_EQ(bar->width(), c.width);
        EXPECT_EQ(bar->label(0)->geometry(), QRect(5, 4, c.allWidth, 18));
        EXPECT_EQ(bar->label('#')->geometry(), QRect(37, 4, c.letterWidth, 18));
        EXPECT_EQ(bar->label('B')->x() - bar->label('A')->x(), c.pitch);
    }
}

TEST_F(AlphabetBarFixture, HidingWhileALetterIsChosenShowsEverythingAgain)
{
    show();
    bar->setFirstLetters({QStringLiteral("M")});
    QTest::mouseClick(bar->label('M'), Qt::LeftButton);
    // Measured while the bar is visible, as the base for both height checks below.
    const int splitterHeight = splitter->height();
    QSignalSpy chosen(bar, &AlphabetBar::selectionChanged);

    bar->toggleShown();
    QApplication::processEvents();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->selection(), 0);
    ASSERT_EQ(chosen.count(), 1) << "the owner reloads its folders and items";
    EXPECT_EQ(chosen.last().at(0).toInt(), 0);
    EXPECT_EQ(splitter->height(), splitterHeight + AlphabetBar::kHeight) << "the splitter grows";
    EXPECT_EQ(store.values.value(kHideKey), QVariant(true));

    bar->toggleShown();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(splitter->height(), splitterHeight);
    EXPECT_EQ(store.values.value(kHideKey), QVariant(false));
    EXPECT_TRUE(bar->label(0)->styleSheet().contains(QLatin1String("rgb(10, 112, 150)")))
        << "All is chosen after showing again";
    // Showing the bar again emits nothing, because the selection was already back at "All" when it
    // was hidden.
    EXPECT_EQ(chosen.count(), 1);

    // Hiding with "All" chosen reloads nothing.
    bar->toggleShown();
    EXPECT_EQ(chosen.count(), 1);
    // Three toggles make three writes, one for each change of visibility.
    EXPECT_EQ(store.writes.count(QLatin1String(kHideKey)), 3);
}

TEST_F(AlphabetBarFixture, FieldMenuStoresTheChosenFieldAndLiftsTheRestriction)
{
    // The field is stored before the menu is filled, so the "Series" item is expected to start out
    // checked.
    store.values.insert(kFieldKey, QStringLiteral("Series"));
    bar->addFieldMenuItem(QStringLiteral("Series"), QStringLiteral("Series"));
    bar->addFieldMenuItem(QStringLiteral("Title"), QStringLiteral("Story Title"), true);
    bar->addFieldMenuItem(QStringLiteral("Unknown"), QString()); // no field-name row: left out
    show();
    // The flag on "Title" puts a separator before it, which makes the order Series, separator,
    // Title. The item without a label adds no action.
    const QList<QAction*> items = bar->fieldMenu()->actions();
    ASSERT_EQ(items.size(), 3) << "two fields and a separator";
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_FALSE(items[2]->isChecked());

    // A letter is chosen first so that there is a restriction for the field change to lift. Both
    // spies start after that click and count only the menu action.
    bar->setFirstLetters({QStringLiteral("Q")});
    QTest::mouseClick(bar->label('Q'), Qt::LeftButton);
    QSignalSpy chosen(bar, &AlphabetBar::selectionChanged);
    QSignalSpy fields(bar, &AlphabetBar::fieldChanged);
    // One trigger stores the key, moves the check mark, resets the selection to "All" and emits
    // each of the two signals once.
    items[2]->trigger();
    EXPECT_EQ(store.values.value(kFieldKey), QVariant(QStringLiteral("Title")))
        << "the column key is stored, not the label";
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_EQ(bar->selection(), 0);
    EXPECT_EQ(chosen.count(), 1);
    ASSERT_EQ(fields.count(), 1);
    EXPECT_EQ(fields.last().at(0).toString(), QStringLiteral("Title"));
}

TEST(AlphabetBarSettings, AStoredFieldThatIsNoTextNamesNoColumn)
{
    folders::test::MapPreferenceStore store;
    PreferenceAlphabetBarSettings settings(store);
    EXPECT_TRUE(settings.firstLetterField().isEmpty());
    // A QVariant holding 12 would convert to the text "12", so the settings must look at the type
    // of the value and not just convert it.
    store.values.insert(kFieldKey, 12);
    EXPECT_TRUE(settings.firstLetterField().isEmpty());
    settings.setFirstLetterField(QStringLiteral("Series"));
    EXPECT_EQ(settings.firstLetterField(), QStringLiteral("Series"));
}

// Saves what a user sees: run with CV_SCREENSHOT_DIR set.
TEST_F(AlphabetBarFixture, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    // In ordinary runs the variable is unset and the test is skipped. The folder must already
    // exist, since saving a pixmap creates no directories.
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    show();
    bar->setFirstLetters({QStringLiteral("b;2"), QStringLiteral("M"), QStringLiteral("S"),
                          QStringLiteral("Z"), QStringLiteral("É")});
    QTest::mouseClick(bar->label('M'), Qt::LeftButton);
    for (const int width : {700, 900}) {
        window.resize(width, 400);
        QApplication::processEvents();
        ASSERT_TRUE(
            bar->grab().save(QDir(folder).filePath(QStringLiteral("alphabet-%1.png").arg(width))));
    }
}

} // namespace
} // namespace cv
