/*
 * Recapitalizes a title as the user types, following the stored preferences. Each edit goes
 * through capitalizeEdit(), which reads the settings afresh, so a changed preference applies from
 * the next keystroke. It then replaces the text if needed and emits valueEdited() with the result,
 * whether or not it was altered. The defaults are held by reference and must outlive the field.
 */
#include "ui/CBTitleTextField.h"

#include "document/UserDefaults.h"
#include "foundation/CBString.h"

#include <algorithm>

namespace cv
{
namespace
{

const QString kAutoCapTyping = QStringLiteral("kPreferencesAutoCapTyping");
const QString kMethod = QStringLiteral("kPreferencesCapitalizationMethod");
const QString kExceptions = QStringLiteral("kPreferencesCapitalizationExceptions");

QStringList textList(const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& value : values) {
        if (value.canConvert<QString>())
            texts.append(value.toString());
    }
    return texts;
}

} // namespace

CBTitleTextField::Capitalization
CBTitleTextField::capitalization(const document::UserDefaults& defaults)
{
    return {defaults.boolValue(kAutoCapTyping), defaults.intValue(kMethod),
            textList(defaults.arrayValue(kExceptions))};
}

QString CBTitleTextField::capitalizedWhileTyping(const QString& text,
                                                 const Capitalization& settings)
{
    if (!settings.whileTyping)
        return text;
    // Outer spaces are set aside and put back, so a space just typed after a word survives. In "
    // the end " begin is 2 and end is 9, and only "the end" is capitalized.
    qsizetype begin = 0;
    while (begin < text.size() && text.at(begin).isSpace())
        ++begin;
    qsizetype end = text.size();
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    const QString words = text.mid(begin, end - begin);
    if (words.isEmpty())
        return text;
    const QString capitalized =
        CBString::makeCapitalizedTitleWithMethod(words, settings.method, settings.exceptions);
    if (capitalized.isEmpty())
        return text;
    return text.left(begin) + capitalized + text.mid(end);
}

CBTitleTextField::CBTitleTextField(const document::UserDefaults& defaults, QWidget* parent)
    : QLineEdit(parent)
    , m_defaults(defaults)
{
    connect(this, &QLineEdit::textEdited, this, &CBTitleTextField::capitalizeEdit);
}

void CBTitleTextField::capitalizeEdit(const QString& typed)
{
    const QString text = capitalizedWhileTyping(typed, capitalization(m_defaults));
    if (text != typed) {
        // setText() moves the cursor to the end and drops the selection, so both are saved first.
        // It does not emit textEdited(), so this slot is not entered again.
        const int cursor = cursorPosition();
        const int anchor = selectionStart();
        const int length = selectionLength();
        setText(text);
        // selectionStart() is -1 when nothing is selected.
        if (anchor >= 0) {
            setSelection(std::min<int>(anchor, text.size()), length);
        } else {
            setCursorPosition(std::min<int>(cursor, text.size()));
        }
    }
    emit valueEdited(text);
}

} // namespace cv

#include "moc_CBTitleTextField.cpp"
