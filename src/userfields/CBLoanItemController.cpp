/*
 * Holds one loan's edit between setCurrentLoan() and either commitWindow() or cancelWindow(). The
 * loaner and dates live in members until the commit, while title and note are read from and
 * written to the loan directly. A snapshot taken at the start covers both kinds, and hasChanges()
 * compares against it. Cancelling writes nothing back, so title and note edits are left for the
 * caller to undo.
 */
#include "userfields/CBLoanItemController.h"

#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"

#include <algorithm>

namespace cv::userfields
{

namespace
{

model::Value objectValue(model::Object* object)
{
    return model::Value(static_cast<model::Reflectable*>(object));
}

} // namespace

CBLoanItemController::CBLoanItemController(model::ObjectContext& context,
                                           const document::UserDefaults& defaults, Alerts& alerts,
                                           std::function<QDateTime()> now, LoanTexts texts,
                                           QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_defaults(defaults)
    , m_alerts(alerts)
    , m_now(std::move(now))
    , m_texts(std::move(texts))
{
}

QString CBLoanItemController::windowTitle() const
{
    return QStringLiteral("Loan %1").arg(m_texts.itemNoun);
}

// m_loan has to be set before snapshot() runs, because title() and note() read through it. A null
// loan empties every copy.
void CBLoanItemController::setCurrentLoan(model::CBLoan* loan)
{
    m_loan = loan;
    m_loaner = loan ? loan->Loaner() : nullptr;
    m_loanDate = loan ? loan->LoanDate() : QDateTime();
    m_dueDate = loan ? loan->DueDate() : QDateTime();
    m_returnDate = loan ? loan->ReturnDate() : QDateTime();
    m_original = snapshot();
    emit changed();
}

void CBLoanItemController::setCurrentLoaner(model::CBLoaner* loaner)
{
    m_loaner = loaner;
    emit changed();
}

QString CBLoanItemController::loanerName() const
{
    return m_loaner ? m_loaner->DisplayName() : QString();
}

QString CBLoanItemController::loanerEmail() const
{
    return m_loaner ? m_loaner->Email() : QString();
}

// Sorted by SortName but listed by DisplayName. Nameless loaners are left out and equal names
// appear once; the comparison respects case, so "Ann" and "ann" both stay.
QStringList CBLoanItemController::loanerNames() const
{
    std::vector<const model::CBLoaner*> loaners;
    for (model::Object* object : m_context.fetch({QStringLiteral("Loaner")}).objects) {
        if (const auto* loaner = dynamic_cast<const model::CBLoaner*>(object))
            loaners.push_back(loaner);
    }
    std::sort(loaners.begin(), loaners.end(), [](const auto* a, const auto* b) {
        return QString::localeAwareCompare(a->SortName().toLower(), b->SortName().toLower()) < 0;
    });
    QStringList names;
    for (const model::CBLoaner* loaner : loaners) {
        if (!loaner->DisplayName().isEmpty() && !names.contains(loaner->DisplayName()))
            names << loaner->DisplayName();
    }
    return names;
}

// The name is trimmed before the lookup, so stray spaces do not lead to a second loaner. Blank
// input skips the lookup and clears the choice.
void CBLoanItemController::chooseLoanerNamed(const QString& name)
{
    const QString trimmed = name.trimmed();
    model::CBLoaner* loaner = nullptr;
    if (!trimmed.isEmpty())
        loaner = dynamic_cast<model::CBLoaner*>(model::CBItem::objectWithEntityNameAndProperty(
            QStringLiteral("Loaner"), QStringLiteral("DisplayName"), model::Value(trimmed),
            m_context));
    setCurrentLoaner(loaner);
}

void CBLoanItemController::setLoanDate(const QDateTime& date)
{
    m_loanDate = date;
    emit changed();
}

void CBLoanItemController::setDueDate(const QDateTime& date)
{
    m_dueDate = date;
    emit changed();
}

void CBLoanItemController::setReturnDate(const QDateTime& date)
{
    m_returnDate = date;
    emit changed();
}

// Only a suggestion for the picker: m_returnDate stays invalid, so showing today does not mark the
// loan as returned.
QDateTime CBLoanItemController::returnDatePickerDate() const
{
    return m_returnDate.isValid() ? m_returnDate : m_now();
}

void CBLoanItemController::clearReturnDate()
{
    setReturnDate(QDateTime());
}

QString CBLoanItemController::title() const
{
    return m_loan ? m_loan->valueForKey(u"Title").toString() : QString();
}

// Writes only a real difference, so setting the same text again leaves the loan untouched. Without
// a loan it does nothing.
void CBLoanItemController::setTitle(const QString& title)
{
    if (m_loan && title != this->title())
        m_loan->setValueForKey(u"Title", model::Value(title));
}

QString CBLoanItemController::note() const
{
    return m_loan ? m_loan->valueForKey(u"Note").toString() : QString();
}

void CBLoanItemController::setNote(const QString& note)
{
    if (m_loan && note != this->note())
        m_loan->setValueForKey(u"Note", model::Value(note));
}

CBLoanItemController::Snapshot CBLoanItemController::snapshot() const
{
    return {m_loaner, m_loanDate, m_dueDate, m_returnDate, title(), note()};
}

// Compares values, not edits: a date changed and then changed back counts as no change. The loaner
// is compared by pointer.
bool CBLoanItemController::hasChanges() const
{
    return m_loan && !(snapshot() == m_original);
}

void CBLoanItemController::commitWindow()
{
    // Set before the null check, so OK without a loan still reports kCommitted.
    m_returnCode = kCommitted;
    if (!m_loan)
        return;
    m_loan->setValueForKey(u"Loaner", objectValue(m_loaner));
    m_loan->setLoanDate(m_loanDate);
    m_loan->setDueDate(m_dueDate);
    m_loan->setReturnDate(m_returnDate);
    // A loan taken back out is the item's current loan again, unless the item went out since.
    if (!m_returnDate.isValid() && !m_loan->valueForKey(u"CollectibleLast").toObject()) {
        auto* item = dynamic_cast<model::CBCollectible*>(
            m_loan->valueForKey(u"CollectibleHistory").toObject());
        const auto* current =
            item ? dynamic_cast<model::CBLoan*>(item->valueForKey(u"LastLoan").toObject())
                 : nullptr;
        // Say loan A is reopened while the item's LastLoan is B. If B is still out, B stays; if B
        // was returned, or there is no B, A takes its place.
        if (item && (!current || current->isReturned()))
            item->setValueForKey(u"LastLoan", objectValue(m_loan));
    }
    // Comes after the writes above so that it works from the committed values.
    m_loan->loadTransients();
}

bool CBLoanItemController::cancelWindow()
{
    if (hasChanges() && m_defaults.intValue(QString::fromLatin1(kConfirmOnCancelKey)) == 1) {
        AlertQuestion question;
        question.style = AlertStyle::Warning;
        question.message = QStringLiteral("Cancel edit and discard your changes?");
        question.informativeText =
            QStringLiteral("Are you sure you want to discard the changes you made?");
        question.buttons = {QStringLiteral("No"), QStringLiteral("Yes")};
        // Button 0 is "No" and serves as both default and escape, so Enter and Esc go on editing.
        question.defaultButton = 0;
        question.escapeButton = 0;
        // Going on editing leaves m_returnCode as it was.
        if (m_alerts.ask(question) == 0)
            return false;
    }
    m_returnCode = kCancelled;
    return true;
}

} // namespace cv::userfields

#include "moc_CBLoanItemController.cpp"
