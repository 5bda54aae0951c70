#pragma once

#include "model/entities/CBItem.h"

#include <QDateTime>

namespace cv::model
{

class CBCollectible;
class CBLoaner;

// A loan of an item. An item keeps every loan in its history and the current or last one
// apart; returning a loan ends only the latter.
class CBLoan : public CBItem
{
    CV_REFLECTABLE
public:
    CBLoaner* Loaner() const;
    const QDateTime& LoanDate() const { return m_loanDate; }
    const QDateTime& DueDate() const { return m_dueDate; }
    const QDateTime& ReturnDate() const { return m_returnDate; }
    void setLoanDate(const QDateTime& date);
    void setDueDate(const QDateTime& date);
    void setReturnDate(const QDateTime& date);

    bool isReturned() const;
    // Past its due date; the return date is not looked at (callers ask open loans).
    bool isOverdue() const;
    // Sets the return date to now and ends the item's current-loan link; the loan stays in the
    // item's history.
    void returnLoan();
    // The barcode of the item whose current loan this is, else of the item whose history holds it.
    QString collectibleBarcode() const;
    // "Loaner (e-mail)", or the loaner text alone without an address.
    QString loanDescription() const;
    // Long date of the current locale, without time; empty without a date.
    QString loanDateString() const;
    QString dueDateString() const;
    QString returnDateString() const;
    // "yyyy-MM-dd"; empty without a date.
    QString loanDateSortString() const;
    QString dueDateSortString() const;
    QString returnDateSortString() const;

    void loadTransients() override;
    void unloadTransients() override;
    QStringList keyPathsNeedsObserving() const override;
    const QString& loanerString() const { return m_loanerString; }
    void setLoanerString(const QString& text);

    // The loan's element of the mobile export.
    QString toXML(const QString& elementName) const override;

protected:
    void didDuplicateFrom(const CBItem& source) override;

private:
    QString dateString(const QDateTime& date) const;
    static QString sortString(const QDateTime& date);

    QDateTime m_loanDate;
    QDateTime m_dueDate;
    QDateTime m_returnDate;
    QString m_note;
    QString m_title;
    QString m_loanerString;
    CBCollectible* m_collectibleLast = nullptr;
    CBCollectible* m_collectibleHistory = nullptr;
    CBLoaner* m_loaner = nullptr;
};

} // namespace cv::model
