/*
 * Drives a test's document window through the session and the menus: it builds a generated
 * collection and opens it as a stored package, brings its comics into the list and starts an edit
 * over them. A rich collection is opened first, then listed in whole, and only then edited, since
 * the select-all behind the edit takes what the list holds at that moment. The steps wait on the
 * event loop, because list, menus and edit window change on later turns.
 */
#include "DocumentWindowFixture.h"

#include "app/commands/WindowCommands.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "model/entities/CBComic.h"
#include "support/collection/RichCollection.h"

namespace cv::app
{

using namespace Qt::StringLiterals;

// The harness base owns the alerts made here and is built before the member, so the reference can
// be bound to that object under its scripted type. The cast holds only because this constructor
// supplies the object.
DocumentWindowFixture::DocumentWindowFixture(const QString& settingsFile)
    : DocumentWindowHarness(
          {.settingsFile = settingsFile, .alerts = std::make_unique<test::ScriptedAlerts>()})
    , alerts(static_cast<test::ScriptedAlerts&>(ownAlerts()))
{
}

void DocumentWindowFixture::openRichCollection(int comics, const std::function<void()>& reshape)
{
    document::PackageError error;
    ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
    test::generateRichCollection(*session.document(), test::RichCollectionSize{comics});
    if (reshape)
        reshape();
    session.closeDocument();
    defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
    defaults.setValue(u"kPreferencesConfirmOnCancel"_s, false);
    // An ASSERT that fails inside openPackage returns only from openPackage; this wrapper ends the
    // present function as well.
    ASSERT_NO_FATAL_FAILURE(openPackage(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session.document()->state() == document::CBDocument::State::Ready; }, 30000));
}

void DocumentWindowFixture::listWholeCollection(int comics)
{
    lists().folders().selectFolder(lists().folders().root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() >= comics; }))
        << listModel().rowCount();
}

QList<model::CBComic*> DocumentWindowFixture::listedComics() const
{
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a timeout
    // the comics listed so far are still returned.
    EXPECT_TRUE(QTest::qWaitFor([this] { return listModel().rowCount() > 1; }));
    QList<model::CBComic*> comics;
    for (int row = 0; row < listModel().rowCount(); ++row)
        if (auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(row)))
            comics.append(comic);
    return comics;
}

CBComicEditWindow* DocumentWindowFixture::editEveryComic()
{
    QAction* selectAll = openedMenuItem(u"Edit"_s, u"Select All"_s);
    EXPECT_NE(selectAll, nullptr);
    if (!selectAll)
        return nullptr;
    selectAll->trigger();
    QApplication::processEvents();
    QAction* command = openedMenuItem(u"Edit"_s, u"Edit Multiple Comics..."_s);
    EXPECT_TRUE(command && command->isEnabled());
    if (!command || !command->isEnabled())
        return nullptr;
    command->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editWindow() && editWindow()->isVisible(); }));
    return editWindow();
}

CBComicEditWindow* DocumentWindowFixture::editWindow() const
{
    const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
    return sheet ? sheet->window() : nullptr;
}

} // namespace cv::app
