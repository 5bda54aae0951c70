#pragma once

#include "registry/MetadataRows.h"
#include "registry/UserDefinedFieldDefinition.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace cv
{

class CBFolder;

namespace model
{
class Reflectable;
}

namespace mainwindow
{

// The drag type of rows dragged out of the item list.
inline constexpr char kMainViewMimeType[] = "application/x-comicvardex-mainview";

// What a drop needs of the open document.
struct DropServices {
    // The registry's row of a folder key (the all-zero row for an unknown key).
    std::function<CBFolderMetadata(const QString& folderKey)> folderRow;
    // The user-defined field with a meta key; none when unknown.
    std::function<std::optional<UserDefinedFieldDefinition>(const QString& metaKey)> findField;
    // Saves the document; false when the save failed (the failure is the document's to log).
    std::function<bool()> save;
    // Rebuilds the folder tree once the values changed.
    std::function<void()> rebuild;
};

// Items dragged out of the item list and dropped on a folder take the folder's value: the field
// the folder's level groups by is set, added to or cleared on each item. Only a drag that started
// in our own list reassigns anything, and only folders that stand for a stored value (or the
// "[None]" folder of one) accept a drop.
class DropAssigner
{
public:
    struct Result {
        int assigned = 0; // items that took the value
        int skipped = 0;  // items without the field, or whose message they do not answer
        bool saved = false;
    };

    explicit DropAssigner(DropServices services);

    // Keeps the dragged rows (a folder row stands for its value) and answers the drag's data: our
    // type carrying a token of this drag, so a stale or foreign drop is told apart.
    std::unique_ptr<QMimeData> beginDrag(std::vector<model::Reflectable*> rows);
    const std::vector<model::Reflectable*>& draggedItems() const { return m_dragged; }
    // Forgets the rows, e.g. when the objects they point at go away.
    void clearDrag();

    // The data comes from the drag this assigner began last.
    bool isOwnDrag(const QMimeData* data) const;
    // A folder that can take items: not the root, no first-letter folder, and its level groups
    // by stored objects (plain-value folders hold texts no relationship takes).
    bool acceptsTarget(const CBFolder* folder) const;
    // The row of the field a folder's level groups by; the "[None]" folder's too.
    CBFolderMetadata levelRow(const CBFolder& folder) const;

    // Reassigns every dragged item to `target`; `source` is the folder they were dragged from
    // (none for top-level rows). Nothing for a refused drop. Items without a value of the field
    // are skipped; the rest are changed, then the document is saved and the tree rebuilt once.
    std::optional<Result> drop(const QMimeData* data, const CBFolder& target,
                               const CBFolder* source);

private:
    enum class Outcome { Assigned, Skipped };
    Outcome assignOne(model::Reflectable& item, const CBFolder& target,
                      const CBFolder* source) const;
    Outcome assignUserDefined(model::Reflectable& item, model::Reflectable& value) const;
    Outcome clearUserDefined(model::Reflectable& item, const QString& path) const;

    DropServices m_services;
    std::vector<model::Reflectable*> m_dragged;
    QString m_token;
};

} // namespace mainwindow
} // namespace cv
