#pragma once

#include "editing/FieldInput.h"
#include "model/core/ValueFwd.h"

#include <QString>

#include <optional>

// The rules that decide what a control writes into the edited items when the edit window saves.
// They make multiple edit safe: a field left empty keeps every item's value, a field whose
// clear-all state is set empties the value in every item, and a decimal field changes the items
// only with a value above 0. Each rule answers the value to write, or nothing when the items keep
// their values; the value itself may be nil ("no value").
namespace cv::ValueTransfer
{

using Decision = std::optional<model::Value>;

// Line endings as the items store them: "\r\n" and then "\r" become "\n", everywhere in the text.
QString normalizedText(const QString& text);

// A text control. Blank text with allowBlank off keeps the items' values. A non-blank text is
// written (normalised) unless it reads as the integer 0 with allowZero off; a blank text with
// allowBlank on, or such a 0, writes nil when allowBlank is on and "" when it is off.
Decision fromText(const FieldInput& input, bool allowBlank = false, bool allowZero = true);

// A text view or a pop-up button's title: like fromText without the number test.
Decision fromTextView(const FieldInput& input, bool allowBlank = false);
Decision fromPopUpTitle(const QString& title, bool allowBlank = false);

// The clearable controls: the plain rule, then the clear-all state writes over it: "" for text
// fields and text views, nil for combo boxes.
Decision fromClearableText(const FieldInput& input);
Decision fromClearableCombo(const FieldInput& input, bool allowZero = true);
Decision fromClearableTextView(const FieldInput& input);

// Numbers: clear-all writes 0.0 / 0. Otherwise a decimal is written only when above 0 (0,
// negative or missing keep the items' values); an integer is written as given when present.
Decision fromClearableDecimal(std::optional<double> number, bool clearAll);
Decision fromClearableInteger(std::optional<qint64> number, bool clearAll);

// For a caller that keeps the text itself (the user-defined fields): the text to store, never
// nil; nothing when a blank text with allowBlank off leaves the stored text alone.
std::optional<QString> toText(const FieldInput& input, bool allowBlank, bool allowZero);

// Single edit of a combo box: whether writing newValue over stored changes the pick-list value,
// so that the item must turn its text into a pick-list relation on commit.
bool changesPickListValue(const model::Value& stored, const model::Value& newValue);

} // namespace cv::ValueTransfer
