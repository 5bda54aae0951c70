#pragma once

#include "document/CommandWindows.h"
#include "document/DocumentPort.h"
#include "document/MainWindowPort.h"
#include "document/MenuValidation.h"

#include <functional>

namespace cv
{
class Alerts;
}

namespace cv::document
{
class CBComicDocument;
}

namespace cv::mainwindow
{
class DocumentLists;
}

namespace cv::app
{

// The item commands' view of the open database.
class ComicDocumentPort final : public document::DocumentPort
{
public:
    // Every reference must outlive the port; the document must have its context.
    ComicDocumentPort(document::CBComicDocument& document, document::UserDefaults& defaults,
                      model::NotificationCenter& notifications, Alerts& alerts);

    model::Context& context() override;
    document::DocumentPreferences& preferences() override;
    document::UserDefaults& defaults() override { return m_defaults; }
    document::DocumentUndo& undo() override;
    model::NotificationCenter& notifications() override { return m_notifications; }
    QString packagePath() const override;
    bool saveDocument(document::PackageError* error) override;
    void tellSaveFailure(const document::PackageError& error, const QString& unsaved) override;
    std::vector<model::CBCollectible*> allItems() override;
    void appendToSelect(model::CBCollectible* item) override;

    // The items added, duplicated or merged since the last call, for the window to select.
    std::vector<model::CBCollectible*> takeItemsToSelect();

private:
    document::CBComicDocument& m_document;
    document::UserDefaults& m_defaults;
    model::NotificationCenter& m_notifications;
    Alerts& m_alerts;
    std::vector<model::CBCollectible*> m_toSelect;
};

// The item commands' view of the document window: the item list's selection and refreshes.
class ListWindowPort final : public document::MainWindowPort
{
public:
    struct Hooks {
        // The item the details pane shows.
        std::function<model::CBCollectible*()> currentCollectible;
        std::function<void()> refreshDetails;
    };

    // `lists` must outlive the port.
    ListWindowPort(mainwindow::DocumentLists& lists, Hooks hooks);

    std::vector<model::Object*> selectedObjects() const override;
    // The menu rules' view of the items among the selected rows, read without gathering them.
    document::SelectionSnapshot selectionSnapshot() const;
    std::vector<model::CBCollectible*> listedItems() const override;
    model::CBCollectible* currentSelectedCollectible() const override;
    void reloadOutlineView() override;
    void showAlone(model::CBCollectible* item) override;
    void clearSelection() override;
    void refreshDetails() override;
    void selectFirstRow() override;
    void selectAfterRemoval(int removedCount) override;

private:
    mainwindow::DocumentLists& m_lists;
    Hooks m_hooks;
    // The last selected row when a removal began.
    int m_removalRow = -1;
};

} // namespace cv::app
