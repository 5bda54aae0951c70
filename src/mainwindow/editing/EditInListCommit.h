#pragma once

#include "registry/MetadataRows.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace cv
{

namespace model
{
class CBItem;
class ObjectContext;
class Reflectable;
} // namespace model

namespace mainwindow
{

// How a list column is edited while the list is in edit mode, from its row's `editableInList`.
enum class EditorKind {
    None,
    Simple,
    YearDate,
    Increment,
    Decimal,
    Switch,
    Date,
    Combo,
    ComboPerson,
    MultipleCombo,
};

EditorKind editorKind(const CBTableColumnMetadata& row);

// What the list does when the user starts editing a cell.
enum class GateAnswer {
    Refuse,
    EditInCell,
    OpenDatePopup,
    OpenCheckboxPopup,
};

// The text colour of a cell; a folder row in edit mode is drawn as a light gray band.
enum class EditColour { Normal, Gray, LightGrayBand };

// The logic of editing in the item list: which cell may be edited, how typed text is converted
// and stored on the edited row's item, what the editor completes, and the colours that show
// which cells are editable. It is the only writer of an edit: nothing writes the typed text back
// through a related object's key path, so a shared pick-list value is never renamed.
class EditInListCommit
{
public:
    explicit EditInListCommit(model::ObjectContext& context);

    // The years offered while typing a year: this year + 3 down to 1900.
    static QStringList yearsList(QDate today = QDate::currentDate());

    static GateAnswer gate(bool modeOn, const CBTableColumnMetadata& row,
                           const QString& columnTitle);
    // Editing may end unless the row asks for a non-blank text and the text is blank.
    static bool mayEndEditing(const CBTableColumnMetadata& row, const QString& text);

    // Whether the typed text can be stored in the column: a number column takes only a text
    // that reads as a number (a whole one in a column of whole numbers), or an empty text, as
    // the edit window does; anything else would store 0 over the value.
    static bool isReadable(const CBTableColumnMetadata& row, const QString& typed);

    // Stores the typed text on `item` as the column's kind says; false when nothing was
    // stored because the mode is off, the column has no kind or the text is not readable.
    bool commit(model::CBItem& item, const CBTableColumnMetadata& row, const QString& typed,
                bool modeOn = true) const;

    // A click on a check-box cell flips the item's value; false when the mode is off or the
    // column is no check box.
    bool toggleSwitch(model::CBItem& item, const CBTableColumnMetadata& row, bool modeOn) const;

    // The completion list for the typed text: the typed text first, then the column's values.
    QStringList completions(const CBTableColumnMetadata& row, const QString& typed,
                            bool modeOn = true) const;

    EditColour colour(bool modeOn, const CBTableColumnMetadata& row,
                      const model::Reflectable* rowObject) const;

    // A number read from the start of the text as far as it reads; 0 when nothing does.
    static double leadingNumber(const QString& text);
    static qint64 leadingInteger(const QString& text);

private:
    void commitCombo(model::CBItem& item, const CBTableColumnMetadata& row,
                     const QString& text) const;
    void commitPerson(model::CBItem& item, const CBTableColumnMetadata& row,
                      const QString& text) const;
    QStringList displayNames(const QString& entity, const QString& fieldMetaKey) const;

    model::ObjectContext& m_context;
};

} // namespace mainwindow
} // namespace cv
