#pragma once

#include "document/CommandWindows.h"
#include "ui/CBWindowController.h"

#include <QDateTime>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace cv
{
class Alerts;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::model
{
class ObjectContext;
}

namespace cv::userfields
{

class CBLoanItemController;

// The loan editor "Loan": the loaner with its e-mail address, the loan's title and note, and the
// loan, due and return dates over a CBLoanItemController. OK writes the edit; Cancel asks first
// when the user wants that and something changed.
class LoanWindow final : public CBWindowController
{
    Q_OBJECT
public:
    // `controller` must outlive the window. `editLoaners` opens the loaners' pick list; the
    // button is hidden without one.
    LoanWindow(CBLoanItemController& controller, std::function<void()> editLoaners,
               QWidget* parent = nullptr);
    ~LoanWindow() override;

    void commitWindow() override;
    void cancelWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showState();
    void showReturnDate();
    void beginPickingReturnDate();
    void chooseLoaner();

    CBLoanItemController& m_controller;
    std::function<void()> m_editLoaners;
    QComboBox* m_loaner = nullptr;
    QLabel* m_email = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QDateEdit* m_loanDate = nullptr;
    QDateEdit* m_dueDate = nullptr;
    QDateEdit* m_returnDate = nullptr;
    QLabel* m_notReturned = nullptr;
    bool m_showing = false;
};

// Lend, Return and the loan manager's edits run the loan editor through this: a modal "Loan"
// window on the main window for each loan.
class LoanEditorDialog final : public document::LoanEditor
{
public:
    struct Services {
        model::ObjectContext& context;
        const document::UserDefaults& defaults;
        Alerts& alerts;
        std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc;
        // The window the editor is centred on.
        std::function<QWidget*()> parent = [] { return nullptr; };
        // Opens the loaners' pick list; nothing to offer while it answers false.
        std::function<void()> editLoaners = {};
        std::function<bool()> canEditLoaners = [] { return false; };
    };
    explicit LoanEditorDialog(Services services);

    int run(model::CBLoan& loan) override;

    // Editors run so far.
    int runs() const { return m_runs; }

private:
    Services m_services;
    int m_runs = 0;
};

} // namespace cv::userfields
