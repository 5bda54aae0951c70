#pragma once

#include "ui/CBWindowController.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace cv::userfields
{

class CBLoanManagerController;
class LoanTableModel;

// The loan manager "LoanManager": the mode switch, the barcode field with its Loan and Return
// buttons, the loaner, the loan period and due date, the search field, the outstanding loans and
// the loan history with their buttons, and the status of the barcode inputs; a thin view over a
// CBLoanManagerController. Close ends its modal run.
class LoanManagerWindow final : public CBWindowController
{
    Q_OBJECT
public:
    struct Hooks {
        // The status button: the barcode-scanner page of the web site.
        std::function<void()> visitWebsite;
        // Looks for an attached scanner.
        std::function<void()> findScanner;
        // The phone link window.
        std::function<void()> openPhoneLink;
    };

    LoanManagerWindow(CBLoanManagerController& controller, Hooks hooks, QWidget* parent = nullptr);
    ~LoanManagerWindow() override;

    QTableView* outstandingTable() const { return m_outstanding; }
    QTableView* historyTable() const { return m_history; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildTop();
    QWidget* buildTable(bool outstanding);
    void showButtons();
    void showStatus();
    void showDueDate();
    void chooseLoaner();
    void runDatePanel();
    QList<int> selectedRows(QTableView* table) const;
    void syncColumnWidths(QTableView* from, QTableView* to, int column, int width);

    CBLoanManagerController& m_controller;
    Hooks m_hooks;
    LoanTableModel* m_outstandingModel = nullptr;
    LoanTableModel* m_historyModel = nullptr;
    QTableView* m_outstanding = nullptr;
    QTableView* m_history = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_barcode = nullptr;
    QPushButton* m_loanButton = nullptr;
    QPushButton* m_returnButton = nullptr;
    QComboBox* m_loaner = nullptr;
    QSpinBox* m_days = nullptr;
    QPushButton* m_dueDate = nullptr;
    QStackedWidget* m_modeControls = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_scannerStatus = nullptr;
    QToolButton* m_phoneButton = nullptr;
    QPushButton* m_editOutstanding = nullptr;
    QPushButton* m_returnOutstanding = nullptr;
    QPushButton* m_removeOutstanding = nullptr;
    QPushButton* m_editHistory = nullptr;
    QPushButton* m_removeHistory = nullptr;
    bool m_ignoreResize = false;
};

} // namespace cv::userfields
