#pragma once

#include "userfields/LoanTexts.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>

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
class CBLoan;
class CBLoaner;
class ObjectContext;
} // namespace cv::model

namespace cv::userfields
{

// The loan editor's state and rules: who has the item, when it was lent, when it is due and when
// it came back. The loaner and the three dates are edited as copies and written to the loan only
// on OK; the title and the note are the loan's own and change at once. The caller owns the undo
// group around the edit and takes a cancelled edit back with it.
class CBLoanItemController final : public QObject
{
    Q_OBJECT
public:
    static constexpr char kConfirmOnCancelKey[] = "kPreferencesConfirmOnCancel";
    static constexpr int kCommitted = 1;
    static constexpr int kCancelled = 0;

    // The references must outlive the controller. `today` is the date a return-date picker shows
    // while the loan is not returned.
    CBLoanItemController(model::ObjectContext& context, const document::UserDefaults& defaults,
                         Alerts& alerts, std::function<QDateTime()> now, LoanTexts texts = {},
                         QObject* parent = nullptr);

    QString windowTitle() const;
    QString itemTitle() const { return m_texts.itemNoun; }

    model::CBLoan* currentLoan() const { return m_loan; }
    // Takes the loan's loaner and dates as the edited copies.
    void setCurrentLoan(model::CBLoan* loan);

    model::CBLoaner* currentLoaner() const { return m_loaner; }
    void setCurrentLoaner(model::CBLoaner* loaner);
    QString loanerName() const;
    // The loaner's e-mail address; empty without a loaner.
    QString loanerEmail() const;
    // Every loaner's name, sorted as the pick list sorts them.
    QStringList loanerNames() const;
    // The loaner of that name, made when there is none; an empty name chooses nobody.
    void chooseLoanerNamed(const QString& name);

    QDateTime loanDate() const { return m_loanDate; }
    QDateTime dueDate() const { return m_dueDate; }
    // Invalid while the loan is outstanding.
    QDateTime returnDate() const { return m_returnDate; }
    void setLoanDate(const QDateTime& date);
    void setDueDate(const QDateTime& date);
    void setReturnDate(const QDateTime& date);
    // What the return-date picker shows: the return date, else today.
    QDateTime returnDatePickerDate() const;
    // The loan becomes outstanding again on OK.
    void clearReturnDate();

    // The loan's own fields, changed at once.
    QString title() const;
    void setTitle(const QString& title);
    QString note() const;
    void setNote(const QString& note);

    // Anything differs from the loan as it was when the editor took it.
    bool hasChanges() const;

    // OK: writes the copies to the loan; a loan without return date is its item's current loan
    // again when the item has none.
    void commitWindow();
    // Cancel: asks before discarding changes when the user wants to be asked; true when the
    // editor ends (return code 0), false when the user chose to go on editing.
    bool cancelWindow();
    int returnCode() const { return m_returnCode; }

signals:
    void changed();

private:
    struct Snapshot {
        model::CBLoaner* loaner = nullptr;
        QDateTime loanDate, dueDate, returnDate;
        QString title, note;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const;

    model::ObjectContext& m_context;
    const document::UserDefaults& m_defaults;
    Alerts& m_alerts;
    std::function<QDateTime()> m_now;
    LoanTexts m_texts;
    model::CBLoan* m_loan = nullptr;
    model::CBLoaner* m_loaner = nullptr;
    QDateTime m_loanDate, m_dueDate, m_returnDate;
    Snapshot m_original;
    int m_returnCode = kCancelled;
};

} // namespace cv::userfields
