#pragma once

#include "editing/ValueTransfer.h"
#include "model/core/ValueFwd.h"

#include <QList>
#include <QString>

#include <optional>

// How one field of an edit window is loaded from the edited items and written back. A field is a
// row of data (model key, control kind, load rule, save rule), so a window's whole field set is a
// table and its round trip can be checked without any widget.
namespace cv
{

enum class FieldControl : std::uint8_t {
    TextField,    // clearable text field
    ComboBox,     // clearable combo box (pick-list texts and date parts)
    IntField,     // clearable integer field with its stepper
    DecimalField, // clearable decimal field
    CheckBox,     // check box; mixed in multiple edit when the items differ
    TextView,     // clearable multi-line text
    StatusChoice, // the collection status buttons
    Rating,       // the rating indicator
    ReadOnly,     // shown, never written
};

enum class LoadRule : std::uint8_t {
    Show,       // the value as text; several items: the common value, "[var]" when they differ
    Local,      // a number; blank when a typed one is missing; several items: the row's default
    Amount,     // as Local, for a count or a price, where 0 means none: 0 shows blank too
    Box,        // a check state
    View,       // multi-line text, only when the item has one
    SingleOnly, // shown in single edit, empty in multiple edit
};

enum class SaveRule : std::uint8_t {
    Text,   // blank stores nothing in single edit; multiple edit keeps blank fields
    Date,   // as Text, and a part reading as 0 is no value
    Int,    // single: the number, none when blank; multiple: only above 0 or when cleared
    Price,  // single: the number, none when blank; multiple: only above 0, 0.0 when cleared
    Box,    // single: 0 or 1; multiple: only when not mixed
    View,   // like Text for multi-line text
    Status, // single: the number; multiple: only 0 to 4
    Rating, // single: the number; multiple: only 0 or more
    None,   // not written
};

struct FieldRow {
    FieldRow() = default;
    FieldRow(QString key, FieldControl control, LoadRule load, SaveRule save,
             double multipleDefault = 0)
        : key(std::move(key))
        , control(control)
        , load(load)
        , save(save)
        , multipleDefault(multipleDefault)
    {
    }

    QString key;
    FieldControl control = FieldControl::TextField;
    LoadRule load = LoadRule::Show;
    SaveRule save = SaveRule::Text;
    // What a Local row shows in multiple edit (collection status: -1, matching no status).
    double multipleDefault = 0;
};

// What a control shows after the view is loaded.
struct FieldShown {
    QString text;
    QString placeholder;          // "[var]" when the items differ
    std::optional<double> number; // Local, Amount, Status and Rating rows
    int checkState = 0;           // Box rows: 0 off, 1 on, -1 mixed
};

// What a control holds when the window saves.
struct FieldEntry {
    QString text;
    bool clearAll = false;
    std::optional<double> number;
    int checkState = 0;
};

namespace FieldRules
{

// `values` holds the row's value of every edited item; more than one means multiple edit.
FieldShown load(const FieldRow& row, const QList<model::Value>& values);

// What the row writes into the edited items, nothing when they keep their values.
ValueTransfer::Decision save(const FieldRow& row, const FieldEntry& entry, bool editingMultiple);

// Whether the control's text can be read for the row: a number for number rows, a whole number
// for date parts. A blank text always can (it stands for no value, or keeps the items' values).
// A text that cannot be read must not be saved: it would replace the stored value with 0 or none.
bool isReadable(const FieldRow& row, const FieldEntry& entry);

// The state a check box shows for the items' values: on, off or mixed (-1).
int checkStateOf(const QList<model::Value>& values);

} // namespace FieldRules
} // namespace cv
