#pragma once

// A document window over a new database whose user settings file names a loopback online
// database that the test starts: the application reads the hosts, the account and its other
// settings from that file, as it would on a user's machine; nothing is injected.

#include "AppTestSupport.h"
#include "app/commands/WindowCommands.h"
#include "document/PackageError.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "online/OnlineSettings.h"
#include "support/online/FakeOnlineServer.h"
#include "support/ui/ScriptedAlerts.h"
#include "support/window/DocumentWindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace cv::app
{

// The loopback database, listening from its construction on.
struct ListeningServer {
    ListeningServer() { EXPECT_TRUE(server.listen()); }
    test::FakeOnlineServer server{QStringLiteral(CV_FAKE_ONLINE_FIXTURES)};
};

// The server comes first: the settings that name it are written into the harness's new home
// before the harness reads them.
class OnlineJourneyFixture : public ::testing::Test,
                             protected ListeningServer,
                             public test::DocumentWindowHarness
{
protected:
    static constexpr char kAccountName[] = "nightreader";

    OnlineJourneyFixture();

    void SetUp() override
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
        showWindow();
    }

    // The settings file as a user's earlier run left it: written before the window's settings
    // are read from it.
    static bool writeSettings(const QString& serverAddress);

    WindowCommands& commands() const { return *parts.commands; }
    model::Context& context() const { return *session.context(); }

    // Chooses the menu bar's item bound to `name` as the user does once the window has handled
    // what is pending: its menu is opened (which validates its items) and the item triggered;
    // false when there is none or it is disabled.
    bool trigger(const QString& name) const
    {
        QTest::qWait(50);
        for (QMenu* menu : window()->menuBar()->findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            for (QAction* action : menu->actions()) {
                if (mainwindow::ActionRegistry::nameOf(action) != name)
                    continue;
                if (!action->isEnabled())
                    return false;
                action->trigger();
                return true;
            }
        }
        QAction* action = commands().registry().find(name);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    // Runs `steps` inside the modal loop of the next window of type T, once it shows. The
    // window is looked for on a timer, so that a window opened later by a timer of the program
    // is found too.
    template <typename T>
    static void whenModal(std::function<void(T&)> steps)
    {
        auto* poll = new QTimer(qApp);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, steps = std::move(steps)] {
            T* shown = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            poll->stop();
            poll->deleteLater();
            steps(*shown);
        });
        poll->start();
    }

    std::vector<model::CBComic*> comics() const
    {
        std::vector<model::CBComic*> found;
        for (model::Object* object : context().fetch({QStringLiteral("Comic")}).objects)
            if (auto* comic = dynamic_cast<model::CBComic*>(object))
                found.push_back(comic);
        return found;
    }
    model::CBComic* comicWithId(const QString& tavId) const
    {
        for (model::CBComic* comic : comics())
            if (comic->TAVID() == tavId)
                return comic;
        return nullptr;
    }
    QList<test::FakeOnlineRequest> requestsTo(const QString& path) const
    {
        QList<test::FakeOnlineRequest> found;
        for (const test::FakeOnlineRequest& request : server.requests())
            if (request.path == path)
                found.append(request);
        return found;
    }

    // Selects the comic in the list, once the list shows what the last save stored.
    void select(model::CBComic* comic)
    {
        QTest::qWait(50);
        lists().selectObjects({comic});
        QCoreApplication::processEvents();
    }

    const bool settingsWritten = homePrepared;
    test::ScriptedAlerts& alerts;
    QString packagePath = dir.filePath(QStringLiteral("Comics.vdxp"));
};

} // namespace cv::app
