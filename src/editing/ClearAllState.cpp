/*
 * Follows clear-all through mode changes, Delete presses and text changes. It touches no control:
 * the results tell the caller what to show and whether the key was used up.
 */
#include "editing/ClearAllState.h"

#include "foundation/CBString.h"

#include <QLocale>

namespace cv
{

void ClearAllState::setEditingMultipleValues(bool multiple)
{
    // Setting the same mode again keeps clear-all as it is.
    if (multiple != m_multiple)
        m_clearAll = false;
    m_multiple = multiple;
}

QString ClearAllState::deleteText() const
{
    switch (m_kind) {
    case Kind::Decimal:
        return QStringLiteral("0.00");
    case Kind::Integer:
        return QStringLiteral("0");
    case Kind::Text:
        break;
    }
    return QString("");
}

bool ClearAllState::isEmpty(const QString& text) const
{
    if (m_kind == Kind::Text)
        return CBString::isBlank(text);
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return text.trimmed().isEmpty();
    return value == 0.0;
}

ClearAllState::DeleteOutcome ClearAllState::pressDelete(const QString& currentText)
{
    if (!m_multiple)
        return {};
    // Must come before the empty test: the text shown during clear-all, such as "0.00", itself
    // counts as empty, so a second Delete would otherwise never switch it off.
    if (m_clearAll) {
        m_clearAll = false;
        return {true, deleteText()};
    }
    if (isEmpty(currentText)) {
        m_clearAll = true;
        return {true, deleteText()};
    }
    return {};
}

bool ClearAllState::textChanged()
{
    if (!m_multiple || !m_clearAll)
        return false;
    m_clearAll = false;
    return true;
}

} // namespace cv
