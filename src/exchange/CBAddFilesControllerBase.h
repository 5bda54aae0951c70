#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
} // namespace cv

namespace cv::model
{
class CBCollectible;
class Context;
} // namespace cv::model

namespace cv::exchange
{

// One entry of the add-files list: a file (its path relative to the scanned folder) or a folder
// group holding files.
struct CBAddFilesItem {
    bool isChecked = false;
    QString title;
    QString filename;
    std::vector<CBAddFilesItem> children;

    // The filename without its last component.
    QString path() const;
};

// The logic of the add-or-link-files window: scans a folder for the files a product layer
// accepts, shows them one by one or grouped by folder, and makes new items of them or links them
// to an existing item. This product supplies no file checks, so nothing opens it and the base
// accepts no file; a product (or a test) overrides the hooks.
class CBAddFilesControllerBase
{
public:
    static constexpr char kLatestPathKey[] = "kAddFilesLatestPathToScan";
    static constexpr char kHideLinkedKey[] = "kAddFilesHideLinkedFile";

    CBAddFilesControllerBase(model::Context& context, const CBApplicationDelegate& registry,
                             Alerts& alerts);
    virtual ~CBAddFilesControllerBase() = default;

    // Lists `folder` recursively (links are not followed) and asks checkFolderPath of every
    // entry; then sorts the files by title and builds the groups.
    void scan(const QString& folder);
    QString scannedFolder() const { return m_folder; }

    // Files whose full path a local link already names are left out while this is on.
    void setHideLinkedFiles(bool hide);
    // True: one item per file; false: one item per folder group.
    bool fromFileName = true;

    const std::vector<CBAddFilesItem>& items() const { return m_items; }
    // The files shown: without the linked ones while they are hidden.
    const std::vector<CBAddFilesItem>& shownItems() const;
    const std::vector<CBAddFilesItem>& folderItems() const { return m_folderItems; }
    std::vector<CBAddFilesItem>& folderItems() { return m_folderItems; }
    QString getItemPath(const CBAddFilesItem& item) const;

    // Adds the entries as new items, or links them to `existing`; answers the items touched.
    // In folder mode every file of a group that holds one of the entries is linked. Items that
    // may already be in the collection are added only when the user says so.
    std::vector<model::CBCollectible*> addItems(const std::vector<CBAddFilesItem>& entries,
                                                model::CBCollectible* existing = nullptr);

protected:
    // Called for every entry of the listing (relative path); adds what it accepts with addItem.
    virtual bool checkFolderPath(const QString& relativePath);
    void addItem(const QString& title, const QString& relativePath);

    virtual void linkItem(const CBAddFilesItem& item, model::CBCollectible& collectible);
    virtual void setValuesForCollectible(model::CBCollectible& collectible,
                                         const CBAddFilesItem& item, bool isAdding);
    virtual QString alreadyInCollectionItem(const CBAddFilesItem& item) const;

    model::Context& m_context;
    const CBApplicationDelegate& m_registry;

private:
    void rebuild();
    bool checkAlreadyInCollection(const CBAddFilesItem& item);
    model::CBCollectible* newCollectible(const CBAddFilesItem& item);

    Alerts& m_alerts;
    QString m_folder;
    bool m_hideLinked = false;
    std::vector<CBAddFilesItem> m_items;
    std::vector<CBAddFilesItem> m_filteredItems;
    std::vector<CBAddFilesItem> m_folderItems;
};

} // namespace cv::exchange
