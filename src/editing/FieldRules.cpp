/*
 * Translates between the values of the edited items and the contents of one control, choosing by
 * the row's load and save rules. load() goes from values to control, with separate paths for one
 * item and for several; save() goes back and yields either a value to write or nothing. Callers
 * need isReadable() before save(), because save() puts 0 in place of a missing number where the
 * text is not blank.
 */
#include "editing/FieldRules.h"

#include "editing/EditTexts.h"
#include "editing/EditViewPresenter.h"
#include "model/core/Value.h"

#include <algorithm>

namespace cv::FieldRules
{
namespace
{

bool isCombo(const FieldRow& row)
{
    return row.control == FieldControl::ComboBox;
}

// Only the text side of the entry is passed on; number and check state are handled directly in
// save().
FieldInput inputOf(const FieldRow& row, const FieldEntry& entry)
{
    return {entry.text, entry.clearAll, isCombo(row)};
}

// A number the user types into a field, as opposed to one chosen (status, rating).
bool isTyped(const FieldRow& row)
{
    return row.control == FieldControl::IntField || row.control == FieldControl::DecimalField;
}

QString numberText(double number)
{
    // Fifteen significant digits hide binary rounding, so 0.1 shows as "0.1" and not as
    // 0.10000000000000001. Trailing zeros go too: 2.50 shows as "2.5".
    return QString::number(number, 'g', 15);
}

// A number shown in a field: the common value of several items stays in the grey placeholder,
// so that the field itself starts empty and a field left alone writes nothing.
FieldShown loadNumber(const FieldRow& row, const QList<model::Value>& values)
{
    FieldShown shown;
    if (values.size() == 1) {
        // A number or price nobody gave shows nothing, not a 0 the user never typed.
        const bool none = values.first().isNil() ||
                          (row.load == LoadRule::Amount && values.first().toDouble() == 0);
        // A chosen control, such as status or rating, has no blank state here, so a missing value
        // goes on and becomes 0. A typed field returns with neither text nor number.
        if (none && isTyped(row))
            return shown;
        shown.number = values.first().isNil() ? 0.0 : values.first().toDouble();
        shown.text = numberText(*shown.number);
        return shown;
    }
    // Also reached with no values at all. Three items with 32 pages each give the placeholder
    // "32", an empty text and the row's default number 0, which the Int rule does not write back.
    shown.number = row.multipleDefault;
    if (EditViewPresenter::isMixed(values))
        shown.placeholder = EditTexts::multipleValuesMarker();
    else if (!values.isEmpty() && !values.first().isNil())
        shown.placeholder = numberText(values.first().toDouble());
    return shown;
}

model::Value integerValue(std::optional<double> number)
{
    // The conversion cuts the fraction towards zero, so 3.9 becomes 3; a missing number becomes 0.
    return model::Value(qint64(number.value_or(0)));
}

} // namespace

int checkStateOf(const QList<model::Value>& values)
{
    // No value reads as off, as a check box shows it.
    int state = -2;
    // -2 means that nothing has been compared yet. Values 1, 1, 0 set the state to 1, keep it,
    // then return -1 at the third; an empty list ends at -2 and reads as off.
    for (const model::Value& value : values) {
        const int on = value.toInt() != 0 ? 1 : 0;
        if (state != -2 && on != state)
            return -1;
        state = on;
    }
    return state == -2 ? 0 : state;
}

FieldShown load(const FieldRow& row, const QList<model::Value>& values)
{
    const bool multiple = values.size() > 1;
    switch (row.load) {
    case LoadRule::Show: {
        const EditViewPresenter::FieldDisplay display = EditViewPresenter::fieldDisplay(values);
        return {display.text, display.placeholder, std::nullopt, 0};
    }
    case LoadRule::Local:
    case LoadRule::Amount:
        return loadNumber(row, values);
    case LoadRule::Box: {
        FieldShown shown;
        shown.checkState = checkStateOf(values);
        return shown;
    }
    case LoadRule::View:
        // Unlike the Show rule, a text shared by several items is not displayed, not even as a
        // placeholder; only differing texts leave a mark.
        if (multiple) {
            FieldShown shown;
            if (EditViewPresenter::isMixed(values))
                shown.placeholder = EditTexts::multipleValuesMarker();
            return shown;
        }
        return {values.isEmpty() || values.first().isNil() ? QString("")
                                                           : values.first().toString(),
                {},
                std::nullopt,
                0};
    case LoadRule::SingleOnly:
        // The empty check must come before first(), which may not be called on an empty list.
        if (multiple || values.isEmpty())
            return {};
        return {values.first().toString(), {}, std::nullopt, 0};
    }
    return {};
}

bool isReadable(const FieldRow& row, const FieldEntry& entry)
{
    const QString text = entry.text.trimmed();
    if (text.isEmpty() || entry.clearAll)
        return true;
    switch (row.save) {
    case SaveRule::Int: {
        bool ok = false;
        // Only the success flag counts. "12.5" fails as not whole, and so does a number too large
        // for 64 bits.
        static_cast<void>(text.toLongLong(&ok));
        return ok;
    }
    case SaveRule::Price:
        // The text is not parsed again; a price counts as readable when the control could supply a
        // number for it.
        return entry.number.has_value();
    case SaveRule::Date:
        // Accepts the plain digits 0 to 9 only, so a sign or a letter fails. The range is not
        // checked: 99 passes for a month.
        return std::all_of(text.cbegin(), text.cend(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    default:
        return true;
    }
}

ValueTransfer::Decision save(const FieldRow& row, const FieldEntry& entry, bool editingMultiple)
{
    const FieldInput input = inputOf(row, entry);
    switch (row.save) {
    case SaveRule::Text:
        if (!editingMultiple)
            return ValueTransfer::fromText(input, true);
        return isCombo(row) ? ValueTransfer::fromClearableCombo(input)
                            : ValueTransfer::fromClearableText(input);
    case SaveRule::Date:
        if (!editingMultiple)
            return ValueTransfer::fromText(input, true, false);
        return ValueTransfer::fromClearableCombo(input, false);
    // In single edit the text decides what is blank, not the number: a typed 0 is stored as 0,
    // while an empty field stores an empty value even if the control still reports a number.
    case SaveRule::Int:
        // A field left blank keeps the item without a number, as it was shown.
        if (!editingMultiple)
            return entry.text.trimmed().isEmpty() ? model::Value() : integerValue(entry.number);
        // 0 and negative numbers never overwrite several items.
        if (entry.clearAll || entry.number.value_or(0) > 0)
            return ValueTransfer::fromClearableInteger(
                entry.number ? std::optional<qint64>(qint64(*entry.number)) : std::nullopt,
                entry.clearAll);
        return std::nullopt;
    case SaveRule::Price:
        if (!editingMultiple)
            return entry.text.trimmed().isEmpty() ? model::Value()
                                                  : model::Value(entry.number.value_or(0.0));
        // The number is passed on unfiltered; unlike the Int rule, no test for above 0 is made at
        // this point.
        return ValueTransfer::fromClearableDecimal(entry.number, entry.clearAll);
    case SaveRule::Box:
        // A box still mixed was not decided by the user, so each item keeps its own state.
        if (editingMultiple && entry.checkState == -1)
            return std::nullopt;
        return model::Value(qint64(entry.checkState != 0 ? 1 : 0));
    case SaveRule::View:
        return editingMultiple ? ValueTransfer::fromClearableTextView(input)
                               : ValueTransfer::fromTextView(input, true);
    // Several items start at the row's default of -1, so an untouched choice falls outside 0 to 4
    // and writes nothing. In single edit the number is stored as it is, including -1 when there is
    // none.
    case SaveRule::Status: {
        const qint64 status = qint64(entry.number.value_or(-1));
        if (editingMultiple && (status < 0 || status > 4))
            return std::nullopt;
        return model::Value(status);
    }
    // For several items -1 means untouched and writes nothing, while 0 is a real choice and is
    // written to all of them. In single edit a missing or negative rating is stored as 0.
    case SaveRule::Rating: {
        const qint64 rating = qint64(entry.number.value_or(-1));
        if (editingMultiple && rating < 0)
            return std::nullopt;
        return model::Value(qMax<qint64>(rating, 0));
    }
    case SaveRule::None:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace cv::FieldRules
