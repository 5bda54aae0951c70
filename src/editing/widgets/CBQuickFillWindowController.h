#pragma once

#include "ui/CBWindowController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace cv
{

class CBCalendarPopupController;
class QuickFillEditor;

// The quick-fill sheet shown before checked search results are added: store, collection status,
// quantity, purchase price and date for all items of the add, and a switch to stop showing it.
// OK stores the choices and lets the add go on (the editor tells its listeners); Cancel or
// closing leaves the add undone.
class CBQuickFillWindowController : public CBWindowController
{
    Q_OBJECT
public:
    // `editor` must outlive the sheet; the sheet prepares it (QuickFillEditor::awake) with today.
    explicit CBQuickFillWindowController(QuickFillEditor& editor, QWidget* parent = nullptr);

    QComboBox* storeField() const { return m_store; }
    QComboBox* statusField() const { return m_status; }
    QSpinBox* quantityField() const { return m_quantity; }
    QLineEdit* priceField() const { return m_price; }
    QLabel* dateLabel() const { return m_date; }
    QPushButton* dateButton() const { return m_dateButton; }
    QCheckBox* hideField() const { return m_hide; }

    // Opens the calendar on the purchase date; a chosen date becomes the new one. The calendar
    // is reachable for tests through `calendarOpened`.
    void runDatePanel();

public slots:
    void commitWindow() override;

signals:
    void calendarOpened(CBCalendarPopupController* calendar);

private:
    void render();
    void storePrice();

    QuickFillEditor& m_editor;
    QComboBox* m_store;
    QComboBox* m_status;
    QSpinBox* m_quantity;
    QLineEdit* m_price;
    QLabel* m_date;
    QPushButton* m_dateButton;
    QCheckBox* m_hide;
    bool m_ending = false;
};

} // namespace cv
