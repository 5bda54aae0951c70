/*
 * Filters a fixed list by prefix and holds two small typing rules, none of which depends on a
 * particular control.
 */
#include "editing/CompletionSource.h"

#include <Qt>

namespace cv
{

QStringList StringListCompletionSource::completions(const QString& partial) const
{
    QStringList result;
    for (const QString& entry : m_entries) {
        // An empty partial text is a prefix of everything, so it offers the whole list.
        if (entry.startsWith(partial, Qt::CaseInsensitive))
            result.append(entry);
    }
    return result;
}

namespace AutocompleteRules
{

bool reopensList(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_F5:
        return false;
    default:
        return true;
    }
}

QString comboText(const QString& text)
{
    // "b" becomes "B", but "ba" stays as typed, so only the first keystroke is raised.
    return text.size() == 1 ? text.toUpper() : text;
}

} // namespace AutocompleteRules
} // namespace cv
