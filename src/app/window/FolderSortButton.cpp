/*
 * Keeps a status line button in step with the stored sort direction and with the folder tree. The
 * direction is not cached: the icon, the tooltip and the next click all read the user default. A
 * tree rebuild decides anew whether the button shows.
 */
#include "app/window/FolderSortButton.h"

#include "document/UserDefaults.h"
#include "folders/CBFolder.h"
#include "folders/FolderEnvironment.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"

#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

namespace cv::app
{

// The window's lists must be bound already, as their folder panel is connected here. Both show
// methods run once by hand, since the signals report only later changes.
FolderSortButton::FolderSortButton(mainwindow::CBLayoutWindowController& window,
                                   document::UserDefaults& defaults)
    : m_window(window)
    , m_defaults(defaults)
{
    m_button = new QToolButton;
    m_button->setObjectName(QStringLiteral("foldersAscButton"));
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, &FolderSortButton::updateFoldersAsc);
    // Right after the folder-set pull-down, whose folders it orders.
    window.statusBar()->insertWidget(1, m_button);
    showDirection();
    connect(&window.lists()->folders(), &mainwindow::FolderPanelController::treeRebuilt, this,
            &FolderSortButton::showWhileGrouped);
    showWhileGrouped();
}

// Should the status line delete the button first, the QPointer is null and the delete does
// nothing.
FolderSortButton::~FolderSortButton()
{
    // The status line outlives the database's parts.
    delete m_button.data();
}

QToolButton* FolderSortButton::button() const
{
    return m_button.data();
}

// Any value but 0 counts as ascending, so a click turns 1, or a stray 5, into 0, and 0 into 1.
bool FolderSortButton::ascending() const
{
    return m_defaults.intValue(QLatin1String(kPreferencesFoldersAsc)) != 0;
}

// The default is written first because both the arrow and the rebuilt tree read it.
void FolderSortButton::updateFoldersAsc()
{
    m_defaults.setValue(QLatin1String(kPreferencesFoldersAsc), ascending() ? 0 : 1);
    showDirection();
    m_window.lists()->reloadOutlineView();
}

void FolderSortButton::showDirection()
{
    const bool up = ascending();
    m_button->setIcon(
        m_window.style()->standardIcon(up ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    m_button->setToolTip(up ? tr("Folders are sorted A to Z; click to sort them Z to A")
                            : tr("Folders are sorted Z to A; click to sort them A to Z"));
}

void FolderSortButton::showWhileGrouped()
{
    // Without a root, or with an empty folder structure, there are no folders to order.
    const CBFolder* root = m_window.lists()->folders().root();
    m_button->setVisible(root && !root->folderStructure().isEmpty());
}

} // namespace cv::app

#include "moc_FolderSortButton.cpp"
