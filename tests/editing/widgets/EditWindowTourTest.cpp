// Disabled tours of the comic edit window for screenshots under a real display: with
// CV_SHOT_DIR set each captures the screen there once its window shows (ImageMagick's import).
//   xvfb-run -a -s "-screen 0 1600x1000x24" test_editing_widgets
//       --gtest_also_run_disabled_tests --gtest_filter='EditWindowTour*'

#include "editing/EditStoreFixture.h"
#include "editing/FieldWindowsFixture.h"

#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/CBStoryPanel.h"
#include "model/entities/CBComicStory.h"
#include "registry/CBApplicationDelegate.h"
#include "support/ui/ScriptedAlerts.h"

#include <QApplication>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::Value;

// Fills a store with comics and their people, opens the comic edit window on its credits tab and
// pauses for a picture at chosen moments; the tours check nothing themselves. comic() saves and
// empties the undo stack each time, so a tour makes its comics before it calls open(). shoot()
// then lets the window paint and captures the whole screen. The registry, store, alerts and
// temporary folders are shared through the fixture and outlive the windows, which are locals of
// the tours.
class EditWindowTourTest : public testing::Test
{
protected:
    EditWindowTourTest()
        : registry(support.path())
    {
        // Role names come from the application's registry, as in the running program.
        CBApplicationDelegate::setShared(&registry);
    }
    // The shared pointer is reset in the destructor's body, which runs before the members are
    // destroyed, so it never points to a dead registry.
    ~EditWindowTourTest() override { CBApplicationDelegate::setShared(nullptr); }

    CBComic* comic(const QString& title, const QStringList& credits, const QStringList& characters)
    {
        CBComic* made = store.comic(title);
        qint64 rank = 0;
        for (const QString& name : credits) {
            model::Object* person = model::CBItem::objectWithEntityNameAndProperty(
                u"CreditPerson"_s, u"DisplayName"_s, Value(name), store.main());
            // The role number cycles through 1, 2 and 3: ranks 0, 1 and 2 give 1, 2 and 3, and a
            // fourth credit would get 1 again. The rank itself keeps the order of the list.
            made->addCredit(person, rank % 3 + 1)->setValueForKey(u"Rank", Value(rank));
            ++rank;
        }
        // Characters are ranked from 0 on their own, apart from the credits.
        rank = 0;
        for (const QString& name : characters) {
            model::Object* person = model::CBItem::objectWithEntityNameAndProperty(
                u"CharacterPerson"_s, u"DisplayName"_s, Value(name), store.main());
            made->addCharacter(person)->setValueForKey(u"Rank", Value(rank++));
        }
        store.main().save();
        store.stack.clear();
        return made;
    }

    std::unique_ptr<CBComicEditWindow> open(const QList<CBComic*>& comics)
    {
        CBEditItemWindow::Host host;
        host.metadata = &registry;
        CBComicEditWindow::Settings settings;
        settings.imageFolder = store.environment.images;
        settings.temporaryRoot = temporary.path();
        auto window = std::make_unique<CBComicEditWindow>(comics, store.main(), store.stack, alerts,
                                                          host, settings);
        window->prepareItemForBeginEdit();
        // At 40, 40 with this size the window reaches to 940 by 680, well inside the 1600 by 1000
        // screen of the command above.
        window->resize(900, 640);
        window->move(40, 40);
        window->show();
        window->tabView()->setCurrentWidget(window->findChild<QWidget*>(u"tabCredits"_s));
        return window;
    }

    static void shoot(const QString& name)
    {
        // qWait() keeps the event loop running, so pending painting and queued timers are done
        // before the capture. The wait takes place even when no folder is set.
        QTest::qWait(600);
        const QString folder = qEnvironmentVariable("CV_SHOT_DIR");
        // execute() blocks until the capture is finished, so the window cannot change in the
        // middle of it.
        if (!folder.isEmpty())
            QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s, folder + u'/' + name});
    }

    // The folder stands before the registry because members are initialised in the order of
    // declaration and the registry is built from the folder's path.
    QTemporaryDir support;
    test::FolderRegistry registry;
    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    QTemporaryDir temporary;
};

TEST_F(EditWindowTourTest, DISABLED_CreditsTabInMultipleEdit)
{
    // A braced list is evaluated from left to right, so the comics are made in this order. Ann
    // Writer is in two of the three, the other two people in one each, and the last comic has no
    // characters, which gives the lists a mixture to show.
    const QList<CBComic*> comics{
        comic(u"Night Owl 1"_s, {u"Ann Writer"_s, u"Bo Artist"_s}, {u"Night Owl"_s}),
        comic(u"Night Owl 2"_s, {u"Ann Writer"_s}, {u"Night Owl"_s, u"The Moth"_s}),
        comic(u"Night Owl 3"_s, {u"Cy Inker"_s}, {})};
    auto window = open(comics);
    shoot(u"editwin2-credits-multiple.png"_s);
    // Delete in the credit table marks every credit of every comic for removal on OK.
    window->credits()->table()->setFocus();
    QTest::keyClick(window->credits()->table(), Qt::Key_Delete);
    shoot(u"editwin2-credits-multiple-cleared.png"_s);
}

TEST_F(EditWindowTourTest, DISABLED_CreditsTabAndStoryCreditsInSingleEdit)
{
    CBComic* single =
        comic(u"Night Owl Collected"_s, {u"Ann Writer"_s, u"Bo Artist"_s, u"Cy Inker"_s},
              {u"Night Owl"_s, u"The Moth"_s});
    auto* story = dynamic_cast<model::CBComicStory*>(
        model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
    story->setValueForKey(u"Title", Value(u"The First Flight"_s));
    story->setValueForKey(u"Rank", Value(qint64(1)));
    story->setValueForKey(u"Comic", Value(single));
    // The story gets a credit of its own with role 1, the same role Ann Writer has on the comic
    // itself as its first credit.
    story->addCredit(model::CBItem::objectWithEntityNameAndProperty(
                         u"CreditPerson"_s, u"DisplayName"_s, Value(u"Ann Writer"_s), store.main()),
                     1);
    store.main().save();
    store.stack.clear();
    auto window = open({single});
    shoot(u"editwin2-credits-single.png"_s);
    // editStory() takes no argument, so the story is chosen beforehand through the table's current
    // cell.
    window->storiesTable()->setCurrentCell(0, 1);
    // Queued before the panel exists and run once events are handled, at the latest during the
    // wait in shoot(). It then enlarges the panel and turns to its credits tab; without a panel it
    // does nothing.
    QTimer::singleShot(0, window.get(), [&window] {
        CBStoryPanel* panel = window->storyPanel();
        if (!panel)
            return;
        panel->resize(760, 560);
        panel->findChild<QTabWidget*>()->setCurrentWidget(
            panel->findChild<QWidget*>(u"tabStoryCredits"_s));
    });
    window->editStory();
    shoot(u"editwin2-story-credits.png"_s);
    // The panel is cancelled while its edit window is still alive, since the window is destroyed
    // at the end of the test.
    if (CBStoryPanel* panel = window->storyPanel())
        panel->cancelWindow();
}

} // namespace
} // namespace cv
