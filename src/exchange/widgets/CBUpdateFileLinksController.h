#pragma once

#include "exchange/CBFileLink.h"
#include "model/core/Value.h"
#include "ui/CBWindowController.h"

#include <QDirIterator>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace cv
{
class Alerts;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::exchange
{

class ProgressSheet;

// The "UpdateFileLinks" window: every file the database names that is not on disk, filtered by
// type, with a new folder proposed by hand (a base folder replaced) or by searching a folder tree
// for files of the same name; Update stores the proposals.
class CBUpdateFileLinksController : public CBWindowController
{
    Q_OBJECT
public:
    // Asks for a folder; empty when the user cancels.
    using FolderPanel = std::function<QString(QWidget* parent, const QString& start)>;

    CBUpdateFileLinksController(model::Context& context, const CBApplicationDelegate& registry,
                                document::UserDefaults& defaults, Alerts& alerts,
                                std::function<void()> saved, FolderPanel folderPanel = {},
                                QWidget* parent = nullptr);
    ~CBUpdateFileLinksController() override;

    const std::vector<CBFileLink>& filteredLinks() const { return m_filtered; }
    QTableWidget* table() const { return m_table; }
    bool isSearching() const { return m_walk != nullptr; }
    bool isScanning() const { return m_scanning; }
    bool isUpdating() const { return m_updating; }
    ProgressSheet* progressSheet() const { return m_sheet; }

    void scan();
    void filterOnType();
    // Proposes the links' folders with the shared base replaced by `newBase`.
    void manualRepair(const QString& newBase);
    void automaticSearch(const QString& folder);
    // Stores the proposals after asking, one link at a time behind the progress sheet;
    // `selectedOnly` limits it to the selected rows. A cancelled update changes no path.
    void update(bool selectedOnly);

protected:
    // A scan still running when the window shows gets its progress sheet.
    void showEvent(QShowEvent* event) override;

private:
    void readStep();
    void scanStep();
    void endScan();
    void walkStep();
    void endWalk();
    void updateStep();
    void endUpdate();
    void putBackStoredPaths();
    void reloadTable();
    void openManualPanel();

    model::Context& m_context;
    FileLinkScan m_scan;
    document::UserDefaults& m_defaults;
    Alerts& m_alerts;
    std::function<void()> m_saved;
    FolderPanel m_folderPanel;
    // The scan reads the stored paths first, then looks for their files.
    std::optional<ReferenceReading> m_reading;
    std::vector<CBFileLink> m_references;
    std::size_t m_nextReference = 0;
    bool m_scanning = false;
    std::vector<CBFileLink> m_links;
    std::vector<CBFileLink> m_filtered;
    std::vector<std::size_t> m_filteredIndexes;
    std::unique_ptr<QDirIterator> m_walk;
    // The running update: the rows still to store, and the paths stored so far, to put back
    // when the window goes before the update has ended.
    struct StoredPath {
        model::Object* item;
        QString valueKey;
        model::Value before;
    };
    bool m_updating = false;
    std::vector<int> m_rowsToUpdate;
    std::size_t m_nextUpdate = 0;
    std::vector<StoredPath> m_stored;
    bool m_stop = false;
    QTableWidget* m_table = nullptr;
    QComboBox* m_types = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_updateAll = nullptr;
    ProgressSheet* m_sheet = nullptr;
};

} // namespace cv::exchange
