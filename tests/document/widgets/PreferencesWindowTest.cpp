/*
 * Drives the two preferences windows and the numeric field through their real controls and checks
 * what reaches the stored defaults. The fixture holds in-memory defaults, the index number
 * properties and recorders that take the place of the folder chooser and the browser. A test asks
 * services() for a bundle of these, adjusts it if needed, builds a window from it and selects a
 * page by number or by a named shortcut. Controls are then found by object name, which is often
 * the preference key itself, and edits are expected in the defaults at once, without any OK step.
 */
#include "document/ConnectionTester.h"
#include "document/IndexNumberProperties.h"
#include "document/UserDefaults.h"
#include "document/widgets/CBNumericTextField.h"
#include "document/widgets/CBPreferences2Controller.h"
#include "document/widgets/CBPreferencesController.h"
#include "document/widgets/PrefWordListView.h"
#include "foundation/InMemorySecretStore.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// The bundle's registered defaults, kept in memory only.
std::unique_ptr<UserDefaults> registeredDefaults()
{
    // The standard defaults are opened only to read registered values. The tests write to the
    // separate object returned below, so the user's own settings stay as they are.
    auto standard = UserDefaults::openStandard();
    QVariantMap registered;
    // Only the keys listed here get a registered value. A test that depends on the registered
    // value of another key has to add it to this list.
    for (const QString& key :
         {u"kPreferencesQuickFillHidePopup"_s, u"kPreferencesIssueNumberFormat"_s,
          u"kPreferencesAutoGenerateCharacterName"_s, u"kPreferencesBackupDays"_s,
          u"kPreferencesLoansNrDays"_s, u"kPreferencesIndexNumber"_s, u"kPreferencesTitleSort"_s,
          u"kSearchPreferencesAutomaticallyCloseScreen"_s})
        registered.insert(key, standard->registeredValue(key));
    return std::make_unique<UserDefaults>(QString(), registered);
}

// Searches the whole subtree, not only direct children. The check is an EXPECT because the ASSERT
// macros need a function that returns void; a missing control is therefore reported by name and
// the caller receives null.
template <typename T>
T* child(QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// The titles come in the order in which findChildren meets the boxes, and the sorting page test
// compares that order too.
QStringList boxTitles(QWidget* page)
{
    QStringList titles;
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        titles.append(box->title());
    return titles;
}

class PreferencesWindow : public testing::Test
{
protected:
    // The properties object takes a reference to the defaults, so `defaults` must stay declared
    // before `properties`: members are initialised in declaration order.
    PreferencesWindow()
        : defaults(registeredDefaults())
        , properties(*defaults, nullptr)
    {
    }

    PrefWindowServices services()
    {
        // Each call makes a fresh bundle, so a test can change its own without touching another.
        // The lambdas capture the fixture, which outlives the windows because those are local to
        // the test bodies.
        PrefWindowServices s(*defaults, &properties);
        s.chooseFolder = [this](QWidget*, const QString& title) {
            chooserTitles.append(title);
            return chosenFolder;
        };
        s.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        return s;
    }

    std::unique_ptr<UserDefaults> defaults;
    IndexNumberProperties properties;
    QString chosenFolder;
    QStringList chooserTitles;
    // Addresses passed to openUrl, in order. Nothing is really opened, and the recorder reports
    // success each time.
    QList<QUrl> opened;
};

} // namespace

TEST_F(PreferencesWindow, OpensWithTheExpandedOutlineOnBehaviour)
{
    CBPreferences2Controller window(services());
    QTreeWidget* outline = window.pageOutline();
    // This must be an ASSERT, because the loops below reach straight for top-level items 0 and 3.
    ASSERT_EQ(outline->topLevelItemCount(), 9);
    QStringList underBehaviour;
    QStringList underSorting;
    for (int i = 0; i < outline->topLevelItem(0)->childCount(); ++i)
        underBehaviour.append(outline->topLevelItem(0)->child(i)->text(0));
    for (int i = 0; i < outline->topLevelItem(3)->childCount(); ++i)
        underSorting.append(outline->topLevelItem(3)->child(i)->text(0));
    EXPECT_EQ(underBehaviour,
              (QStringList{u"User Defined Fields"_s, u"Finding Images Online"_s, u"Automation"_s}));
    EXPECT_EQ(underSorting,
              (QStringList{u"Recognized Articles"_s, u"Auto Capitalization"_s, u"Index Field"_s}));
    for (int i = 0; i < outline->topLevelItemCount(); ++i) {
        // Only entries with children are checked, as being expanded means nothing for a leaf.
        if (outline->topLevelItem(i)->childCount() > 0) {
            EXPECT_TRUE(outline->topLevelItem(i)->isExpanded()) << i;
        }
    }
    EXPECT_EQ(outline->currentItem()->text(0), u"Behaviour"_s);
    // The current screen is the page id as text, so the Behaviour entry selected at the start
    // corresponds to page 10.
    EXPECT_EQ(window.currentScreen(), u"10"_s);
    ASSERT_NE(window.pageArea(), nullptr);
    EXPECT_NE(window.pageArea()->findChild<QCheckBox*>(u"kPreferencesShowPreviewArt"_s), nullptr);
}

// Settings of the installation shown below a page's records: on their page only, made afresh
// each time the page is built.
TEST_F(PreferencesWindow, PageExtrasShowBelowTheirPageOnly)
{
    PrefWindowServices s = services();
    int made = 0;
    // The callback is asked with the id of the page being built, and null means that the page has
    // no extra. The label gets the given parent, so Qt deletes it together with that widget.
    s.pageExtras = [&made](int pageId, QWidget* parent) -> QWidget* {
        if (pageId != 30)
            return nullptr;
        ++made;
        auto* extra = new QLabel(u"extra"_s, parent);
        extra->setObjectName(u"extra"_s);
        return extra;
    };
    CBPreferences2Controller window(s);
    window.resize(900, 680);
    window.show();
    EXPECT_EQ(window.pageArea()->findChild<QLabel*>(u"extra"_s), nullptr);
    ASSERT_TRUE(window.selectPage(30));
    auto* extra = window.pageArea()->findChild<QLabel*>(u"extra"_s);
    ASSERT_NE(extra, nullptr);
    // Layouts assign positions only once events have been handled. Comparing the coordinates
    // before that could compare two widgets that still sit at their initial place.
    QApplication::processEvents();
    // Below the page's last record, the Quick Fill check box.
    auto* quickFill = child<QCheckBox>(window.pageArea(), u"kPreferencesQuickFillHidePopup"_s);
    ASSERT_NE(quickFill, nullptr);
    // The two widgets may have different parents, so both origins are mapped into the page area
    // before their heights are compared.
    EXPECT_GT(extra->mapTo(window.pageArea(), QPoint()).y(),
              quickFill->mapTo(window.pageArea(), QPoint()).y());
    ASSERT_TRUE(window.selectPage(10));
    EXPECT_EQ(window.pageArea()->findChild<QLabel*>(u"extra"_s), nullptr);
    ASSERT_TRUE(window.selectPage(30));
    // Page 30 was built twice, with page 10 in between, and the callback ran once for each build.
    // A count of 1 would mean that the old label had been kept.
    EXPECT_EQ(made, 2);
}

TEST_F(PreferencesWindow, SortingPageHasFourBoxesAndTwoFourWayRadioGroups)
{
    CBPreferences2Controller window(services());
    ASSERT_TRUE(window.selectPage(40));
    QWidget* page = window.pageArea();
    EXPECT_EQ(boxTitles(page),
              (QStringList{u"When sorting..."_s, u"When displaying..."_s,
                           u"Auto generate character names:"_s, u"Issue Number display format"_s}));
    // The indexes below follow the title order checked above, so a reordered page fails there
    // first.
    const QList<QGroupBox*> boxes = page->findChildren<QGroupBox*>();
    EXPECT_EQ(boxes.at(0)->findChildren<QCheckBox*>().size(), 2);
    EXPECT_EQ(boxes.at(1)->findChildren<QCheckBox*>().size(), 4);
    EXPECT_EQ(boxes.at(2)->findChildren<QRadioButton*>().size(), 4);
    EXPECT_EQ(boxes.at(3)->findChildren<QRadioButton*>().size(), 4);

    // Positions count from 1; the registered value picks the first button.
    QWidget* format = child<QWidget>(page, u"kPreferencesIssueNumberFormat"_s);
    const QList<QRadioButton*> buttons = format->findChildren<QRadioButton*>();
    EXPECT_TRUE(buttons.at(0)->isChecked());
    // Index 2 is the third button, so 3 is stored. Clicking index 0 afterwards brings the stored
    // value back to 1.
    buttons.at(2)->click();
    EXPECT_EQ(defaults->intValue(u"kPreferencesIssueNumberFormat"_s), 3);
    buttons.at(0)->click();
    EXPECT_EQ(defaults->intValue(u"kPreferencesIssueNumberFormat"_s), 1);
}

TEST_F(PreferencesWindow, RadioGroupWithAnUnknownStoredValueShowsNoChoice)
{
    // The group has four buttons for the values 1 to 4, so 9 matches none of them. The value is
    // set before the window exists so that the page meets it while being built.
    defaults->setValue(u"kPreferencesAutoGenerateCharacterName"_s, 9);
    CBPreferences2Controller window(services());
    window.selectPage(40);
    QWidget* names = child<QWidget>(window.pageArea(), u"kPreferencesAutoGenerateCharacterName"_s);
    for (QRadioButton* button : names->findChildren<QRadioButton*>())
        EXPECT_FALSE(button->isChecked());
}

TEST_F(PreferencesWindow, AddUpdatePageWritesTheDefaultsAtOnce)
{
    bool addUpdateOpened = false;
    PrefWindowServices s = services();
    // The key is the same text as the button's object name, colon included. That shared name ties
    // the button to the function it runs.
    s.actions.insert(u"openAddUpdateSettings:"_s, [&] { addUpdateOpened = true; });
    CBPreferences2Controller window(std::move(s));
    // The shortcut lands on page 30, the same page that selectPage(30) would show.
    window.showOnlineSearch();
    EXPECT_EQ(window.currentScreen(), u"30"_s);
    QWidget* page = window.pageArea();
    const QList<QCheckBox*> boxes = page->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 4);

    QPushButton* download = child<QPushButton>(page, u"openAddUpdateSettings:"_s);
    EXPECT_EQ(download->text(), u"Download settings for data and images"_s);
    download->click();
    EXPECT_TRUE(addUpdateOpened);

    QCheckBox* close = child<QCheckBox>(page, u"kSearchPreferencesAutomaticallyCloseScreen"_s);
    EXPECT_FALSE(close->isChecked());
    close->click();
    // The value is read back right after the click, with the window still open, so the write
    // cannot be waiting for the window to close.
    EXPECT_EQ(defaults->userValue(u"kSearchPreferencesAutomaticallyCloseScreen"_s), QVariant(true));

    // Negated: on while the stored flag is false, and turning it off stores true.
    QCheckBox* quickFill = child<QCheckBox>(page, u"kPreferencesQuickFillHidePopup"_s);
    EXPECT_EQ(quickFill->text(), u"Show Quick Fill screen when adding comics"_s);
    EXPECT_TRUE(quickFill->isChecked());
    quickFill->click();
    EXPECT_EQ(defaults->userValue(u"kPreferencesQuickFillHidePopup"_s), QVariant(true));
}

TEST_F(PreferencesWindow, ButtonsWithoutACompanionWindowAreOff)
{
    // This bundle has no entry for the button's action, unlike the test above which inserts one.
    // The button is still shown, but disabled.
    CBPreferences2Controller window(services());
    window.showOnlineSearch();
    EXPECT_FALSE(child<QPushButton>(window.pageArea(), u"openAddUpdateSettings:"_s)->isEnabled());
}

TEST_F(PreferencesWindow, NumberFieldsAreSpinBoxesThatRefuseText)
{
    // A stored value below the field's minimum of 0 is shown as 0 instead of -4.
    defaults->setValue(u"kPreferencesBackupDays"_s, -4);
    CBPreferences2Controller window(services());
    window.selectPage(100);
    QSpinBox* days = child<QSpinBox>(window.pageArea(), u"kPreferencesBackupDays"_s);
    EXPECT_EQ(days->minimum(), 0);
    EXPECT_EQ(days->value(), 0);
    days->selectAll();
    // The selected 0 is replaced by the first digit. The spin box takes 1 and 2 and refuses the x,
    // which leaves 12 in the defaults.
    QTest::keyClicks(days, u"12x"_s);
    EXPECT_EQ(defaults->intValue(u"kPreferencesBackupDays"_s), 12);

    window.selectPage(43);
    // This field is not named after its preference key. A number set in currentIndexNumber still
    // ends up under kPreferencesIndexNumber.
    QSpinBox* index = child<QSpinBox>(window.pageArea(), u"currentIndexNumber"_s);
    EXPECT_EQ(index->minimum(), 0);
    index->setValue(250);
    EXPECT_EQ(defaults->intValue(u"kPreferencesIndexNumber"_s), 250);
}

TEST_F(PreferencesWindow, BrowseStoresTheChosenFolder)
{
    CBPreferences2Controller window(services());
    window.showFolders();
    QWidget* page = window.pageArea();
    // The button's name is the preference key with "Browse" added, while the text field beside it
    // carries the plain key.
    QPushButton* browse = child<QPushButton>(page, u"kPreferencesBackupFolderBrowse"_s);

    chosenFolder.clear(); // cancelled
    browse->click();
    // A cancelled chooser must leave the key absent; storing an empty path would make contains()
    // true.
    EXPECT_FALSE(defaults->contains(u"kPreferencesBackupFolder"_s));

    chosenFolder = u"/srv/backups"_s;
    browse->click();
    EXPECT_EQ(chooserTitles.constLast(), u"Backup Folder:"_s);
    EXPECT_EQ(defaults->stringValue(u"kPreferencesBackupFolder"_s), u"/srv/backups"_s);
    // The text field has to follow the stored folder without the page being selected again.
    EXPECT_EQ(child<QLineEdit>(page, u"kPreferencesBackupFolder"_s)->text(), u"/srv/backups"_s);
}

TEST_F(PreferencesWindow, ArticleListAddsThroughTheEntryField)
{
    CBPreferences2Controller window(services());
    window.showRecognizedArticles();
    auto* view = window.pageArea()->findChild<PrefWordListView*>();
    ASSERT_NE(view, nullptr);
    defaults->setValue(u"kPreferencesTitleSort"_s, QVariantList{u"a"_s});
    // Going to another page and back makes the list show the array set above. The view is then
    // looked up again, since the earlier pointer belongs to the page that was left.
    window.showFolders();
    window.showRecognizedArticles();
    view = window.pageArea()->findChild<PrefWordListView*>();
    ASSERT_NE(view, nullptr);

    view->input()->setText(u" The "_s);
    QTest::keyClick(view->input(), Qt::Key_Return);
    // The entry is trimmed and put in lower case before it is stored, so " The " becomes "the" and
    // goes after "a". The field is emptied, ready for the next word.
    EXPECT_EQ(defaults->arrayValue(u"kPreferencesTitleSort"_s), (QVariantList{u"a"_s, u"the"_s}));
    EXPECT_EQ(view->input()->text(), QString());

    // The same word again is a duplicate once trimmed and lowered. The list stays as it is, and
    // the field keeps the trimmed "The" instead of being emptied, so the user can see what was not
    // added.
    view->input()->setText(u" The "_s);
    QTest::keyClick(view->input(), Qt::Key_Return);
    EXPECT_EQ(defaults->arrayValue(u"kPreferencesTitleSort"_s), (QVariantList{u"a"_s, u"the"_s}));
    EXPECT_EQ(view->input()->text(), u"The"_s);
}

TEST_F(PreferencesWindow, SoftwareUpdatePageShowsTheVersionAndOpensTheDownloadPage)
{
    PrefWindowServices s = services();
    s.downloadPage = QUrl(u"https://downloads.test/comic-vardex"_s);
    CBPreferences2Controller window(std::move(s));
    window.selectPage(50);
    EXPECT_TRUE(
        child<QLabel>(window.pageArea(), u"bundleVersion"_s)->text().contains(u"version"_s));
    child<QPushButton>(window.pageArea(), u"openDownloadPage"_s)->click();
    // Comparing the whole list shows that one click opens exactly one address, the one set in the
    // bundle.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://downloads.test/comic-vardex"_s)});
}

TEST(CBNumericTextField, AcceptsDigitsOnlyAndStepsWithoutBounds)
{
    UserDefaults defaults({}, {});
    CBNumericTextField field;
    field.bindValue(PrefBinding(u"kPreferencesLoansNrDays"_s, false, defaults, nullptr));
    field.show();

    QTest::keyClicks(&field, u"12"_s);
    EXPECT_EQ(defaults.intValue(u"kPreferencesLoansNrDays"_s), 12);
    // A refused letter changes neither the stored number nor the visible text, which goes back to
    // the last accepted "12".
    QTest::keyClicks(&field, u"a"_s);
    EXPECT_EQ(defaults.intValue(u"kPreferencesLoansNrDays"_s), 12);
    EXPECT_EQ(field.text(), u"12"_s);

    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(defaults.userValue(u"kPreferencesLoansNrDays"_s).toInt(), 0);
    // toInt() gives 0 for a missing value as well, so this second check is what proves that
    // clearing the field stores a real 0.
    EXPECT_TRUE(defaults.userValue(u"kPreferencesLoansNrDays"_s).isValid());

    // The arrow keys step from the stored 0 to -1, then up through 0 to 1. Negative numbers can be
    // reached this way, unlike in the spin boxes above with their minimum of 0.
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(defaults.intValue(u"kPreferencesLoansNrDays"_s), -1);
    EXPECT_EQ(field.text(), u"-1"_s);
    QTest::keyClick(&field, Qt::Key_Up);
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(defaults.intValue(u"kPreferencesLoansNrDays"_s), 1);

    // More digits than a number holds are refused like a letter.
    field.selectAll();
    // Eleven nines are typed and nine remain. A tenth would give 9999999999, which is past
    // 2147483647, the largest 32-bit signed number.
    QTest::keyClicks(&field, u"99999999999"_s);
    EXPECT_EQ(field.currentNumber(), 999999999);
}

TEST(CBNumericTextField, WithoutABindingOnlyKeepsTheNumber)
{
    CBNumericTextField field;
    field.show();
    QTest::keyClicks(&field, u"7"_s);
    EXPECT_EQ(field.currentNumber(), 7);
    QTest::keyClicks(&field, u"b"_s);
    EXPECT_EQ(field.currentNumber(), 7);
    // Without a binding the text is not put back, so the letter stays visible while the number
    // keeps its last good value, 7.
    EXPECT_EQ(field.text(), u"7b"_s);
}

namespace
{

// Answers each connection test with the text in `result`, which a test may change between two
// calls. No network is involved.
class ScriptedTester final : public ConnectionTester
{
public:
    QString result = u"Connection OK"_s;
    QString testConnectionResult() override { return result; }
};

} // namespace

TEST_F(PreferencesWindow, OlderWindowSwitchesPagesAndTestsTheConnection)
{
    defaults->setValue(u"NimboraUserName"_s, u"reader"_s);
    InMemorySecretStore secrets;
    // The secret is filed under the service name and the account, and the account matches the user
    // name stored above.
    secrets.writeSecret(u"Comic Vardex Nimbora Sync"_s, u"reader"_s, u"s3cret"_s);
    ScriptedTester tester;
    CBPreferencesController window(services(), secrets, &tester,
                                   {u"https://cloud.test/"_s, u"https://maker.test"_s});
    using OlderPreferences::Page;
    EXPECT_EQ(window.currentPage(), Page::General);

    window.findChild<QAction*>(u"toolbar4"_s)->trigger();
    EXPECT_EQ(window.currentPage(), Page::Backup);
    EXPECT_NE(window.currentPageWidget()->findChild<QSpinBox*>(u"kPreferencesBackupDays"_s),
              nullptr);
    // 7 selects no page of its own here. The window falls back to General, and the toolbar
    // selection has to move to item 1 with it.
    window.changeView(7);
    EXPECT_EQ(window.currentPage(), Page::General);
    EXPECT_EQ(window.selectedToolbarIndex(), 1);
    EXPECT_TRUE(window.findChild<QAction*>(u"toolbar1"_s)->isChecked());

    window.changeView(8);
    QWidget* search = window.currentPageWidget();
    EXPECT_EQ(child<QLineEdit>(search, u"userName"_s)->text(), u"reader"_s);
    EXPECT_EQ(child<QLineEdit>(search, u"password"_s)->echoMode(), QLineEdit::Password);

    QList<QString> shown;
    int answer = 0;
    // Replaces the presenter of the report, so no dialog waits for a user. The return value plays
    // the button pressed, and both locals are captured by reference so that later steps can change
    // the answer.
    window.setReportPresenter([&](QWidget*, const OlderPreferences::ConnectionReport& report) {
        shown.append(report.message);
        return answer;
    });
    child<QPushButton>(search, u"testConnection"_s)->click();
    EXPECT_EQ(shown.constLast(), u"Test Connection"_s);
    EXPECT_TRUE(opened.isEmpty());

    tester.result = u"Testing connection failed"_s;
    // The answer counts buttons from 0. With 1 the error report is just dismissed, while 0 opens
    // the guide under the second base address given to the constructor.
    answer = 1; // "OK"
    window.testConnection();
    EXPECT_EQ(shown.constLast(), u"Internet Connection Error"_s);
    EXPECT_TRUE(opened.isEmpty());
    answer = 0; // the trouble-shooting guide
    window.testConnection();
    EXPECT_EQ(opened.constLast(),
              QUrl(u"https://maker.test/comic/manual/mac/topic/connection-problems"_s));

    window.openMyTAV();
    // The address is made from the first base address and the stored user name, passed as the
    // identity.
    EXPECT_EQ(opened.constLast(), QUrl(u"https://cloud.test/?identity=reader"_s));

    // The ampersand must come back unchanged, neither escaped nor taken for a shortcut marker.
    window.setOutputMessage(u"Done & dusted"_s);
    EXPECT_EQ(window.textViewString(), u"Done & dusted"_s);
}
