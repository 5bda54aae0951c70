/*
 * Turns what a control holds into a decision about the items' stored value. An empty optional
 * means the items are left alone, while an optional holding nil or "" overwrites them, so callers
 * must test the optional before the value. The clearable variants look at the clear-all state
 * first and otherwise fall back on the plain rules with blanks disallowed.
 */
#include "editing/ValueTransfer.h"

#include "foundation/CBString.h"
#include "model/core/Value.h"

namespace cv::ValueTransfer
{
namespace
{

// A text reads as 0 the way the platform reads integers: "0", "00", "0.5", "abc".
bool readsAsZero(const QString& text)
{
    return model::Value(text).toInt() == 0;
}

model::Value emptyValue(bool allowBlank)
{
    return allowBlank ? model::Value() : model::Value(QString(""));
}

} // namespace

QString normalizedText(const QString& text)
{
    // The whole text, including a line break at the very first character.
    QString result = text;
    // The pair must go first: replacing "\r" alone first would turn "a\r\nb" into "a\n\nb", with
    // an extra empty line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

Decision fromText(const FieldInput& input, bool allowBlank, bool allowZero)
{
    const bool blank = CBString::isBlank(input.text);
    if (!allowBlank && blank)
        return std::nullopt;
    // With allowZero off, "0" falls through to the empty value, so it clears the field instead of
    // keeping it: nil with allowBlank on, "" with it off. "12" is written as it stands.
    if (!blank && (allowZero || !readsAsZero(input.text)))
        return model::Value(normalizedText(input.text));
    return emptyValue(allowBlank);
}

Decision fromTextView(const FieldInput& input, bool allowBlank)
{
    const bool blank = CBString::isBlank(input.text);
    if (!allowBlank && blank)
        return std::nullopt;
    if (!blank)
        return model::Value(normalizedText(input.text));
    return emptyValue(allowBlank);
}

Decision fromPopUpTitle(const QString& title, bool allowBlank)
{
    const bool blank = CBString::isBlank(title);
    if (!allowBlank && blank)
        return std::nullopt;
    // Unlike the text rules, a title is written without normalising its line endings.
    if (!blank)
        return model::Value(title);
    return emptyValue(allowBlank);
}

Decision fromClearableText(const FieldInput& input)
{
    if (input.clearAll)
        return model::Value(QString(""));
    return fromText(input, false, true);
}

Decision fromClearableCombo(const FieldInput& input, bool allowZero)
{
    if (input.clearAll)
        return model::Value();
    return fromText(input, false, allowZero);
}

Decision fromClearableTextView(const FieldInput& input)
{
    if (input.clearAll)
        return model::Value(QString(""));
    return fromTextView(input, false);
}

Decision fromClearableDecimal(std::optional<double> number, bool clearAll)
{
    if (clearAll)
        return model::Value(0.0);
    // A missing number and 0 both keep the stored values, so only clear-all can bring a decimal
    // back to 0.
    if (number && *number > 0.0)
        return model::Value(*number);
    return std::nullopt;
}

Decision fromClearableInteger(std::optional<qint64> number, bool clearAll)
{
    if (clearAll)
        return model::Value(0);
    // Here 0 counts as an entry and is written, unlike in the decimal rule.
    if (number)
        return model::Value(static_cast<long long>(*number));
    return std::nullopt;
}

std::optional<QString> toText(const FieldInput& input, bool allowBlank, bool allowZero)
{
    const bool blank = CBString::isBlank(input.text);
    if (!allowBlank && blank)
        return std::nullopt;
    if (!blank && (allowZero || !readsAsZero(input.text)))
        return normalizedText(input.text);
    return QString("");
}

bool changesPickListValue(const model::Value& stored, const model::Value& newValue)
{
    // From nil, even "" counts as a change. A stored text changes when the new value is nil or
    // differs from it; a stored value of another type never reports a change.
    if (stored.isNil())
        return !newValue.isNil();
    if (stored.isString())
        return newValue.isNil() || !(stored == newValue);
    return false;
}

} // namespace cv::ValueTransfer
