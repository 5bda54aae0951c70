/*
 * Follows the application's focus changes and keeps a guarded pointer to the last text-like widget
 * focused in one window, for restoreResponder() to focus again.
 */
#include "ui/CBPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace cv
{

CBPanel::CBPanel(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
}

bool CBPanel::isTextLike(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

void CBPanel::focusChanged(QWidget* now)
{
    // Focus going to nothing, to a button or to another window leaves the remembered widget alone.
    // The window must be top-level, since window() returns the top-level ancestor.
    if (now && m_window && now->window() == m_window && isTextLike(now))
        m_firstResponder = now;
}

void CBPanel::restoreResponder()
{
    if (m_firstResponder && m_firstResponder->isVisible())
        m_firstResponder->setFocus(Qt::OtherFocusReason);
}

} // namespace cv

#include "moc_CBPanel.cpp"
