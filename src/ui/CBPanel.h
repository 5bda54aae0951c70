#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace cv
{

// Remembers the last text-like control (line edit, text editor, combo box or list) that had the
// keyboard focus in one window, so that the focus can be given back to it after a sheet or a
// pop-up editor took it away.
class CBPanel : public QObject
{
    Q_OBJECT
public:
    // Watches `window`'s controls for as long as the window lives.
    explicit CBPanel(QWidget* window);

    QWidget* theFirstResponder() const { return m_firstResponder; }

    // Gives the focus back to the remembered control, when there is one still shown.
    void restoreResponder();

    // True for the controls whose focus is worth giving back.
    static bool isTextLike(const QWidget* widget);

private:
    void focusChanged(QWidget* now);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_firstResponder;
};

} // namespace cv
