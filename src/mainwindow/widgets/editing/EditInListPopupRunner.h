#pragma once

#include "editing/widgets/CBValuePopup.h"
#include "mainwindow/editing/EditInListPopups.h"
#include "mainwindow/widgets/editing/EditInListDelegate.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace cv
{

namespace mainwindow
{

// Opens the edit mode's popups at the mouse, one at a time, and applies a committed result to
// the item of the row that opened it. Escape or Tab in the list cancel the open popup (nothing
// changes), Return commits it.
class EditInListPopupRunner : public QObject
{
    Q_OBJECT
public:
    EditInListPopupRunner(const EditInListPopups& popups, QWidget& window,
                          QObject* parent = nullptr);

    // Opens the popup the gate asked for; false when it cannot open (another is open, the
    // column's info is unusable).
    bool openCheckboxTable(const EditTarget& target, QPoint globalMouse);
    // The popup the gate asked for, at the mouse pointer; the delegate's popupRequested() is
    // meant to land here.
    bool openAtCursor(const EditTarget& target, GateAnswer kind);
    bool openDate(const EditTarget& target, QPoint globalMouse);

    bool isPopupOpen() const { return !m_popup.isNull(); }
    CBValuePopup* currentPopup() const { return m_popup; }
    void cancelCurrentEditingPopup();
    void commitCurrentEditingPopup();

signals:
    // A committed popup stored its result on the item.
    void applied();

private:
    void track(CBValuePopup* popup, std::function<void()> apply);

    const EditInListPopups& m_popups;
    QWidget& m_window;
    QPointer<CBValuePopup> m_popup;
};

} // namespace mainwindow
} // namespace cv
