#pragma once

#include "app/commands/FileMenu.h"
#include "app/session/DocumentPresenter.h"

#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/frame/LoadingPanel.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace cv::document
{
class UserDefaults;
}

namespace cv::mainwindow
{
class LayoutSizes;
}

namespace cv::app
{

// The widgets of the open database: the loading panel while it is read and its document window
// afterwards, with the File menu in front of the window's own menus.
class DocumentWindows final : public QObject, public DocumentPresenter
{
    Q_OBJECT
public:
    // `foldersGrouped` answers whether a folder grouping is current when a window sets up.
    DocumentWindows(document::UserDefaults& defaults, mainwindow::LayoutSizes& sizes,
                    FileCommands commands, std::function<bool()> foldersGrouped);
    ~DocumentWindows() override;

    void showLoadingPanel(bool migrating) override;
    void hideLoadingPanel() override;
    void showDocumentWindow(const QString& packagePath) override;
    void terminateWindow() override;
    void closeDocumentWindow() override;
    QString openWindowOfDocument() const override;

    // Called with each new document window once it is set up, to give it the database's lists.
    void setDocumentBinder(std::function<void(mainwindow::CBLayoutWindowController&)> binder)
    {
        m_binder = std::move(binder);
    }

    mainwindow::CBLayoutWindowController* window() const { return m_window; }
    mainwindow::LoadingPanel* loadingPanel() const { return m_loadingPanel; }

signals:
    // The user closed the document window.
    void closeRequested();

private:
    document::UserDefaults& m_defaults;
    mainwindow::LayoutSizes& m_sizes;
    FileCommands m_commands;
    std::function<bool()> m_foldersGrouped;
    std::function<void(mainwindow::CBLayoutWindowController&)> m_binder;
    QPointer<mainwindow::LoadingPanel> m_loadingPanel;
    QPointer<mainwindow::CBLayoutWindowController> m_window;
};

} // namespace cv::app
