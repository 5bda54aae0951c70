#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <vector>

namespace cv::model
{
class CBCollectible;
class CBItem;
class Context;
} // namespace cv::model

namespace cv::document
{

// Work on the whole collection of an open database, on its main context: the search texts, the
// identity repairs and the changed-item counts the cloud sync shows. None of the repairs saves
// unless it says so.
class DocumentMaintenance
{
public:
    explicit DocumentMaintenance(model::Context& context,
                                 QString itemEntity = QStringLiteral("Comic"));

    // The owned items in numbering order; items sharing a number in the order they were stored.
    std::vector<model::CBCollectible*> rootItems() const;
    // Orders objects by number, then by the order they were stored (unsaved ones last).
    static bool numberedBefore(const model::CBItem* a, const model::CBItem* b);

    // Gives every item that lacks a search text (none, empty or one blank) a new one and saves;
    // answers how many were written. `progress`, when given, hears (done, total).
    int generateSearchStrings(const std::function<void(int, int)>& progress = {});
    // Whether some item may lack a search text. While nothing is unsaved the store is asked, in
    // one query per table: the walk of generateSearchStrings reads each item's search text, which
    // an opening database does not need in memory.
    bool someItemMayLackSearchString() const;
    // Whether the item has a search text worth keeping.
    static bool hasSearchString(const model::CBCollectible& item);
    // Writes the item's search text; false when it was already current.
    static bool writeSearchString(model::CBCollectible& item);

    // Each repair answers how many items it changed.
    // A new cloud identity for every item that has none (an empty one counts as one).
    int fixAllNimboraHash();
    // Drops the never-link mark ("-999"); other ids stay.
    int clearTAVID999();
    // Of the items that share a number, all but the last met get the next free numbers.
    int fixCollectiblesUniqueIDs();
    // Of the items that share a cloud identity, all but the first met get new ones; saves.
    int fixDuplicateHashes();

    // The items changed since the last cloud sync, in numbering order.
    std::vector<model::CBCollectible*> dirtyCollectibles() const;
    int dirtyCollectiblesCount() const;

    // Whether the last save the repairs made failed, and why.
    QString saveProblem() const { return m_saveProblem; }

private:
    bool someStoredItemLacksSearchString() const;
    // The owned items as the context hands them out, in no promised order.
    std::vector<model::CBCollectible*> unorderedRootItems() const;
    bool save();

    model::Context& m_context;
    QString m_itemEntity;
    QString m_saveProblem;
};

} // namespace cv::document
