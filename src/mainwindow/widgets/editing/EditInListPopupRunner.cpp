/*
 * Fills a date or checkbox popup from m_popups, places it and shows it without blocking, so a true
 * answer means opened, not committed. Both open functions refuse while m_popup is set and end in
 * track(), which waits for the dialog to finish and then runs the apply step it was given.
 */
#include "mainwindow/widgets/editing/EditInListPopupRunner.h"

#include "editing/widgets/CBCalendarPopupController.h"
#include "editing/widgets/CBCheckboxTablePopupController.h"
#include "model/entities/CBItem.h"

#include <QCursor>
#include <QWidget>

namespace cv::mainwindow
{

EditInListPopupRunner::EditInListPopupRunner(const EditInListPopups& popups, QWidget& window,
                                             QObject* parent)
    : QObject(parent)
    , m_popups(popups)
    , m_window(window)
{
}

bool EditInListPopupRunner::openCheckboxTable(const EditTarget& target, QPoint globalMouse)
{
    model::CBItem* item = target.item();
    if (isPopupOpen() || !item)
        return false;
    // The entries are read before the popup is created, so a refusal leaves no widget behind. An
    // empty map still opens a popup.
    const std::optional<QMap<QString, bool>> entries =
        m_popups.checkboxEntries(*item, target.column);
    if (!entries)
        return false;
    auto* popup = new CBCheckboxTablePopupController(&m_window);
    popup->setWindowTitle(target.column.columnHeader);
    popup->setDataSource(*entries);
    // The position is worked out from the popup's size, so the size must be settled before the
    // move.
    popup->adjustSize();
    popup->move(EditInListPopups::checkboxPopupPosition(globalMouse, m_window.frameGeometry(),
                                                        popup->size()));
    const CBTableColumnMetadata column = target.column;
    // This runs after the function has returned, so the column is a copy. The item is held by
    // pointer and must live until the popup finishes.
    track(popup, [this, popup, item, column] {
        m_popups.applyCheckboxes(*item, column, popup->dataSource());
    });
    return true;
}

bool EditInListPopupRunner::openAtCursor(const EditTarget& target, GateAnswer kind)
{
    switch (kind) {
    case GateAnswer::OpenCheckboxPopup:
        return openCheckboxTable(target, QCursor::pos());
    case GateAnswer::OpenDatePopup:
        return openDate(target, QCursor::pos());
    default:
        return false;
    }
}

bool EditInListPopupRunner::openDate(const EditTarget& target, QPoint globalMouse)
{
    model::CBItem* item = target.item();
    if (isPopupOpen() || !item)
        return false;
    auto* popup = new CBCalendarPopupController(&m_window);
    popup->setClearHidden(false);
    popup->setDate(m_popups.initialDate(*item, target.column));
    popup->adjustSize();
    popup->move(EditInListPopups::datePopupPosition(globalMouse, popup->size()));
    const CBTableColumnMetadata column = target.column;
    track(popup, [this, popup, item, column] { m_popups.applyDate(*item, column, popup->date()); });
    return true;
}

void EditInListPopupRunner::track(CBValuePopup* popup, std::function<void()> apply)
{
    m_popup = popup;
    // Qt defers this deletion to the event loop, so the handler below can still read the popup's
    // result.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &QDialog::finished, this, [this, popup, apply = std::move(apply)] {
        // Cleared before applying, so a receiver of applied() sees no open popup and can open the
        // next one.
        m_popup.clear();
        // Only return code 1 applies the result; any other ending leaves the item as it was.
        if (popup->returnCode() != 1)
            return;
        apply();
        // The popup's item is looked up again by the receiver; the popup itself goes.
        emit applied();
    });
    popup->show();
}

void EditInListPopupRunner::cancelCurrentEditingPopup()
{
    // The local copy stays usable if finishing the dialog clears m_popup during the call.
    if (CBValuePopup* popup = m_popup)
        popup->cancelWindow();
}

void EditInListPopupRunner::commitCurrentEditingPopup()
{
    if (CBValuePopup* popup = m_popup)
        popup->commitWindow();
}

} // namespace cv::mainwindow

#include "moc_EditInListPopupRunner.cpp"
