#pragma once

#include "editing/CompletionSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace cv
{

namespace model
{
class ObjectContext;
}

// The columns of the edit window's person tables (credits and characters), described once as
// data: the table is built from a list of column keys and gets a "Remove" column at its end.
namespace PersonColumns
{

enum class EditType : std::uint8_t {
    None,             // shown only
    TextField,        // plain text
    FixedList,        // completions from a fixed list (the roles); no typing help
    PickList,         // completions from the pick-list entity
    PickListFiltered, // the same, the list filtered while typing
    Button,           // opens the pick-list manager on the list of `buttonTag`
    DateField,        // the calendar popup
};

struct Column {
    QString key;
    QString header;
    QString keyPath; // of the value in a row
    int minWidth = 20;
    int maxWidth = 400;
    EditType editType = EditType::None;
    QString editEntity; // combo kinds: where completions come from
    int buttonTag = 0;  // button kind: the pick-list button it stands for
    bool forbidEmpty = false;
};

// The comic window's 13 column kinds.
const QList<Column>& comicColumns();
// The record of `key`; an all-empty record for an unknown key.
Column column(const QString& key);

// The column keys of the credit and the character tables, in display order.
QStringList creditColumnKeys();
QStringList characterColumnKeys();
// The header texts of a table built from `keys`: its columns, then "Remove".
QStringList headers(const QStringList& keys);
inline QString removeColumnKey()
{
    return QStringLiteral("Remove");
}

// What a cell writes when the user ends editing with `typed`: nothing for an empty text in a
// column that forbids it (the cell keeps its value), else the text.
std::optional<QString> cellWrite(const Column& column, const QString& typed);

// The entry of a fixed list that `typed` names: the entry equal to it ignoring case, else the
// only entry that begins with it; nothing when it names none or more than one.
std::optional<QString> fixedListEntry(const QStringList& list, const QString& typed);

} // namespace PersonColumns

// The completions of a person-table cell: for pick-list columns the display names of the
// entity's objects containing the typed text (ignoring case), sorted, an exact match first; for
// the fixed list (the roles) every name in list order, the text typed in full first; nothing for
// other columns and for an entity the store does not have. The fixed list narrows to the entries
// containing the typed text, unless that text is an entry (the value the cell opens with).
class PersonCellCompletion final : public CompletionSource
{
public:
    PersonCellCompletion(PersonColumns::Column column, model::ObjectContext* context,
                         QStringList fixedList = {});
    QStringList completions(const QString& partial) const override;

private:
    QStringList candidates(const QString& partial) const;

    PersonColumns::Column m_column;
    model::ObjectContext* m_context;
    QStringList m_fixedList;
};

} // namespace cv
