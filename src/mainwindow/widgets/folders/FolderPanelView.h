#pragma once

#include "mainwindow/folders/FolderPanelController.h"

#include <QTreeView>

namespace cv::mainwindow
{

// The folder panel: a source-list tree of the controller's folders with their count badges and
// icons, the root drawn as an always-open heading. It forwards selection, expansion and double
// clicks to the controller and carries out the controller's expansions and selections.
class FolderPanelView final : public QTreeView, public FolderOutline
{
    Q_OBJECT
public:
    // The controller must outlive the view.
    explicit FolderPanelView(FolderPanelController& controller, QWidget* parent = nullptr);
    ~FolderPanelView() override;

    void expandFolder(const QModelIndex& index) override;
    void selectFolder(const QModelIndex& index) override;
    QModelIndex selectedFolder() const override;
    QString visibleRectText() const override;
    void scrollToRectText(const QString& text) override;

private:
    void toggle(const QModelIndex& index);

    FolderPanelController& m_controller;
};

} // namespace cv::mainwindow
