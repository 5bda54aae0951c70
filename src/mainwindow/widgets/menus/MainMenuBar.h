#pragma once

#include "document/MenuValidation.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"

#include <QList>
#include <QObject>

#include <functional>

class QMenu;

namespace cv::document
{
class CloudMenuTitle;
}
class QMenuBar;

namespace cv::mainwindow
{

// The document window's item, online, database and help menus, made from the main menu layout.
// Their items send their commands through the action registry. Whether an item is enabled (and
// whether the two report items show) follows the selection: each menu is validated against a
// fresh snapshot just before it opens, and all of them when the window calls validate() after its
// selection changed, so key equivalents follow too.
class MainMenuBar : public QObject
{
    Q_OBJECT
public:
    using SnapshotProvider = std::function<document::SelectionSnapshot()>;

    // Appends the menus to `bar`. `registry` carries out the commands and must outlive the menus.
    MainMenuBar(ActionRegistry& registry, QMenuBar* bar, SnapshotProvider selection,
                const QList<MainMenu>& layout = mainMenuLayout());

    const QList<QMenu*>& menus() const { return m_menus; }
    // The menu titled `title` (mnemonic marks ignored); nullptr when there is none.
    QMenu* menu(const QString& title) const;
    // The first item of the menus that sends `action`; nullptr when there is none.
    QAction* actionFor(const QString& action) const;

    // Keeps the cloud-collection item's title with `title` ("View My Collection" once an account
    // is known). The title object must outlive this one or be destroyed with it.
    void followCloudMenuTitle(document::CloudMenuTitle* title);

public slots:
    void validate();

private:
    ActionRegistry::Validator validatorForNow() const;

    SnapshotProvider m_selection;
    QList<QMenu*> m_menus;
};

} // namespace cv::mainwindow
