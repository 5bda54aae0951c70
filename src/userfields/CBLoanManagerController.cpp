/*
 * Lends and takes back items by barcode and keeps two lists of loans, outstanding and returned,
 * for display. Each operation changes objects in the document's context and then calls
 * reloadTables(), which fetches both lists afresh. The setters fill in barcode, loaner text and
 * due date, and lending reads them. m_madeChanges only records that something was altered; save()
 * is a separate step, taken after an entered barcode and after an edit in the loan editor.
 */
#include "userfields/CBLoanManagerController.h"

#include "document/CommandWindows.h"
#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/PackageError.h"
#include "foundation/Alerts.h"
#include "foundation/CBDebugger.h"
#include "model/core/NotificationCenter.h"
#include "model/core/Predicate.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"
#include "model/store/Context.h"
#include "userfields/LoanScannerStatus.h"

#include <QDebug>

#include <algorithm>

namespace cv::userfields
{

namespace
{

// 64 bits wide so that days times seconds does not overflow an int: 30000 days are already
// 2,592,000,000 seconds.
constexpr qint64 kSecondsPerDay = 86400;

model::Value objectValue(model::Object* object)
{
    return model::Value(static_cast<model::Reflectable*>(object));
}

// Null when the key holds no object or one that is not a collectible, so callers test the result
// before using it.
model::CBCollectible* itemOf(const model::CBLoan& loan, const char16_t* key)
{
    return dynamic_cast<model::CBCollectible*>(loan.valueForKey(key).toObject());
}

// Dates before texts before nothing, each in its natural order; texts ignore case.
bool valueLess(const model::Value& a, const model::Value& b)
{
    if (a.isNil() || b.isNil())
        return a.isNil() && !b.isNil();
    const QDateTime da = a.toDateTime();
    const QDateTime db = b.toDateTime();
    if (da.isValid() || db.isValid())
        return da < db;
    return QString::localeAwareCompare(a.toString().toLower(), b.toString().toLower()) < 0;
}

void debugLoan(const model::CBLoan& loan, const QString& barcodeField)
{
    const auto line = [](const QString& format, const QString& value) {
        CV_DEBUG(format.arg(value));
    };
    if (loan.LoanDate().isValid())
        line(QStringLiteral("loandate: %1"), loan.LoanDate().toString(Qt::ISODate));
    if (loan.DueDate().isValid())
        line(QStringLiteral("duedate: %1"), loan.DueDate().toString(Qt::ISODate));
    if (loan.ReturnDate().isValid())
        line(QStringLiteral("returdate: %1"), loan.ReturnDate().toString(Qt::ISODate));
    if (const model::CBLoaner* loaner = loan.Loaner())
        line(QStringLiteral("loaner: %1"), loaner->DisplayName());
    const QString note = loan.valueForKey(u"Note").toString();
    if (!note.isEmpty())
        line(QStringLiteral("notes: %1"), note);
    if (const model::CBCollectible* last = itemOf(loan, u"CollectibleLast"))
        line(QStringLiteral("book last: %1"), last->outlineTitle());
    if (const model::CBCollectible* history = itemOf(loan, u"CollectibleHistory"))
        line(QStringLiteral("book hist: %1"), history->outlineTitle());
    line(QStringLiteral("LoanerStr: %1"), loan.loanerString());
    // A returned loan has had its CollectibleLast cleared by returnLoan(), so the item is then
    // found through CollectibleHistory.
    const model::CBCollectible* item = itemOf(loan, u"CollectibleLast");
    if (!item)
        item = itemOf(loan, u"CollectibleHistory");
    line(QStringLiteral("ISBN: %1"), item ? item->valueForKey(barcodeField).toString() : QString());
}

} // namespace

CBLoanManagerController::CBLoanManagerController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The constructor argument has been moved from, so everything here reads m_services. A stored
    // value of 14 days puts the due date 1,209,600 seconds from now.
    m_nrDays = documentSetting(m_services.document, QString::fromLatin1(kLoanDaysKey)).toInt();
    m_dueDate = m_services.now().addSecs(m_nrDays * kSecondsPerDay);
    // The callback captures this, so the observation must not outlive the controller;
    // m_statusObserver holds on to it.
    m_statusObserver = m_services.document.notifications().addObserver(
        QString::fromLatin1(kSkarpScannerChangeStatus), [this](const model::Notification& note) {
            updateSkarpScannerIcons(
                note.userInfo.value(QString::fromLatin1(kScannerStatusKey)).toInt());
        });
    // Set directly first, because updateSkarpScannerIcons() records only statuses within its range
    // and would otherwise leave the member's earlier value.
    m_phoneStatus = m_services.scanners ? m_services.scanners->phoneLinkStatus() : 0;
    updateSkarpScannerIcons(m_phoneStatus);
    // Signals sent from the constructor reach nobody, since nothing can be connected yet. A view
    // has to read the initial lists and titles itself.
    reloadTables();
}

CBLoanManagerController::~CBLoanManagerController() = default;

QString CBLoanManagerController::barcodeTextFieldTitle() const
{
    return QStringLiteral("%1: ").arg(m_services.texts.barcodeLabel);
}

QString CBLoanManagerController::loanItemTitle() const
{
    return QStringLiteral("Loan %1 %2")
        .arg(m_services.texts.article, m_services.texts.itemNoun.toLower());
}

QString CBLoanManagerController::returnItemTitle() const
{
    return QStringLiteral("Return %1 %2")
        .arg(m_services.texts.article, m_services.texts.itemNoun.toLower());
}

// The C locale keeps the month names English whatever the user's language: 5 March gives
// "05-March-" followed by the four-digit year. An invalid date gives an empty string.
QString CBLoanManagerController::getDueDateString() const
{
    return m_dueDate.isValid()
               ? QLocale::c().toString(m_dueDate.toLocalTime(), QStringLiteral("dd-MMMM-yyyy"))
               : QString();
}

const std::vector<model::CBLoan*>& CBLoanManagerController::loans(Table table) const
{
    return table == Table::Outstanding ? m_outstanding : m_history;
}

std::vector<model::CBLoan*>& CBLoanManagerController::list(Table table)
{
    return table == Table::Outstanding ? m_outstanding : m_history;
}

// Both tables are filled before the signal goes out, so a listener never sees a loan that has
// moved from one to the other in both or in neither because of a half-done reload.
void CBLoanManagerController::reloadTables()
{
    loadTable(Table::Outstanding);
    loadTable(Table::History);
    emit tablesReloaded();
}

void CBLoanManagerController::loadTable(Table table)
{
    std::vector<model::CBLoan*>& loans = list(table);
    // Cleared before the fetch, so a failed fetch leaves this table empty rather than showing old
    // rows.
    loans.clear();
    const bool outstanding = table == Table::Outstanding;
    const QString returned =
        outstanding ? QStringLiteral("ReturnDate = nil") : QStringLiteral("ReturnDate <> nil");
    model::FetchRequest request{QStringLiteral("Loan")};
    if (m_search.isEmpty()) {
        request.predicate = model::Predicate::parse(returned);
    } else {
        const model::Value text(m_search);
        // The ReturnDate condition is joined to the bracketed text conditions with AND, so a text
        // match cannot bring a loan into the wrong table. Without the brackets it would bind to
        // the last OR term only.
        request.predicate = model::Predicate::parse(
            QStringLiteral("(Title CONTAINS[cd] %@ OR Note CONTAINS[cd] %@ OR Loaner.Email "
                           "CONTAINS[cd] %@ OR Loaner.DisplayName CONTAINS[cd] %@ ) AND ") +
                returned,
            {text, text, text, text});
    }
    request.sortDescriptors = model::CBItem::uniqueIDSort();
    const model::FetchResult found = m_services.document.context().fetch(request);
    if (!found.ok()) {
        qWarning().noquote() << "The loans could not be read:" << found.error;
        return;
    }
    for (model::Object* object : found.objects) {
        if (auto* loan = dynamic_cast<model::CBLoan*>(object))
            loans.push_back(loan);
    }
    // The barcode matches as typed: codes are compared exactly, case included.
    if (!m_search.isEmpty()) {
        // The second pass looks at every loan, because the barcode belongs to the item and not to
        // the loan. Its matches are appended after the text matches, each group in unique ID
        // order.
        const QString& field = m_services.texts.barcodeField;
        model::FetchRequest all{QStringLiteral("Loan")};
        all.sortDescriptors = model::CBItem::uniqueIDSort();
        for (model::Object* object : m_services.document.context().fetch(all).objects) {
            auto* loan = dynamic_cast<model::CBLoan*>(object);
            // Skips loans of the other table: returned ones while filling Outstanding, unreturned
            // ones while filling History.
            if (!loan || loan->isReturned() == outstanding)
                continue;
            bool matches = false;
            for (const char16_t* key : {u"CollectibleLast", u"CollectibleHistory"}) {
                // An outstanding loan is matched through CollectibleLast alone. History tries both
                // keys, since returning a loan clears CollectibleLast and leaves
                // CollectibleHistory.
                if (outstanding && key != std::u16string_view(u"CollectibleLast"))
                    continue;
                const model::CBCollectible* item = itemOf(*loan, key);
                const QString code = item ? item->valueForKey(field).toString() : QString();
                CV_DEBUG(QStringLiteral("barcode value: %1").arg(code));
                // An item without a barcode never matches. Part of a code is enough: "978" finds
                // any code that contains it.
                matches = matches || (!code.isEmpty() && code.contains(m_search));
            }
            // A loan already found by its title, note or loaner must not be listed twice.
            if (matches && std::find(loans.begin(), loans.end(), loan) == loans.end())
                loans.push_back(loan);
        }
    }
    for (model::CBLoan* loan : loans) {
        loan->loadTransients();
        debugLoan(*loan, m_services.texts.barcodeField);
    }
}

// Each table remembers a direction per key. The first call for a key sorts ascending, the second
// descending, and so on; other keys keep their own direction.
void CBLoanManagerController::sortTable(Table table, const QString& key)
{
    QHash<QString, bool>& sorts = table == Table::Outstanding ? m_outstandingSorts : m_historySorts;
    const bool ascending = !sorts.value(key, false);
    sorts.insert(key, ascending);
    std::vector<model::CBLoan*>& loans = list(table);
    // Being stable, the sort keeps the previous order among equal values, so sorting by date and
    // then by loaner leaves each loaner's loans in date order.
    std::stable_sort(loans.begin(), loans.end(),
                     [&](const model::CBLoan* a, const model::CBLoan* b) {
                         const model::Value va = a->valueForKey(key);
                         const model::Value vb = b->valueForKey(key);
                         // Descending swaps the arguments instead of negating the result; negation
                         // would make equal values compare as less, which the sort does not allow.
                         return ascending ? valueLess(va, vb) : valueLess(vb, va);
                     });
    emit tablesReloaded();
}

// A loan without a due date is never overdue, and one due at exactly this moment is not overdue
// yet. The return date is not looked at here.
bool CBLoanManagerController::isOverdue(const model::CBLoan& loan) const
{
    return loan.DueDate().isValid() && m_services.now() > loan.DueDate();
}

void CBLoanManagerController::setCurrentSearchString(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    // The tables are not searched on the keystroke itself but after kSearchDelay, and the callback
    // then reads the text as it stands in m_search.
    m_searchTimer = m_services.scheduler.singleShot(kSearchDelay, [this] { performQuickSearch(); });
}

void CBLoanManagerController::performQuickSearch()
{
    m_searchTimer = {};
    reloadTables();
}

// Any value other than ReturnMode falls back to LoanMode, so the rest of the class has two modes
// to deal with.
void CBLoanManagerController::setScreenMode(int mode)
{
    m_screenMode = mode == ReturnMode ? ReturnMode : LoanMode;
    emit buttonsChanged();
}

void CBLoanManagerController::setBarcode(const QString& barcode)
{
    // Clearing an already empty barcode sends no signals.
    if (barcode == m_barcode)
        return;
    m_barcode = barcode;
    emit barcodeChanged();
    emit buttonsChanged();
}

bool CBLoanManagerController::loanButtonEnabled() const
{
    // Tests the typed text, not m_loaner, because a typed name is matched to a loaner only when
    // the loan is made.
    return !m_barcode.isEmpty() && !m_loanerText.isEmpty();
}

bool CBLoanManagerController::returnButtonEnabled() const
{
    return !m_barcode.isEmpty();
}

// The order follows SortName, ignoring case, while the entries are DisplayNames. Empty names are
// dropped and a name shared by several loaners is listed once.
QStringList CBLoanManagerController::loanerNames() const
{
    std::vector<const model::CBLoaner*> loaners;
    for (model::Object* object :
         m_services.document.context().fetch({QStringLiteral("Loaner")}).objects) {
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

// Sets text and loaner together. The lookup can create a loaner for an unknown name, so this is
// for a finished choice, not for every keystroke.
void CBLoanManagerController::chooseLoanerNamed(const QString& name)
{
    const QString trimmed = name.trimmed();
    m_loanerText = trimmed;
    m_loaner = nullptr;
    if (!trimmed.isEmpty())
        m_loaner = dynamic_cast<model::CBLoaner*>(model::CBItem::objectWithEntityNameAndProperty(
            QStringLiteral("Loaner"), QStringLiteral("DisplayName"), model::Value(trimmed),
            m_services.document.context()));
    emit buttonsChanged();
}

// Leaves m_loaner alone on purpose of the later check: loanerForLending() notices that the name no
// longer fits and looks it up then.
void CBLoanManagerController::setLoanerText(const QString& name)
{
    m_loanerText = name.trimmed();
    emit buttonsChanged();
}

model::CBLoaner* CBLoanManagerController::loanerForLending()
{
    // Looks the name up again only when the text has moved away from the chosen loaner. With an
    // empty text the result is null and the loan gets no loaner.
    if (!m_loaner || m_loaner->DisplayName() != m_loanerText)
        chooseLoanerNamed(m_loanerText);
    return m_loaner;
}

void CBLoanManagerController::setNrDays(int days)
{
    // Negative input counts as 0, which makes the loan due right away. The clamped number is what
    // goes into the document's preferences.
    m_nrDays = std::max(0, days);
    m_services.document.preferences().setValue(QString::fromLatin1(kLoanDaysKey), m_nrDays);
    // Replaces a due date set by hand. The reverse does not hold: setDueDate() leaves m_nrDays
    // unchanged.
    setDueDate(m_services.now().addSecs(m_nrDays * kSecondsPerDay));
}

void CBLoanManagerController::setDueDate(const QDateTime& date)
{
    m_dueDate = date;
    emit dueDateChanged();
}

// Codes are handled one by one, with a reload after each, so a return sees the outstanding list as
// the previous code left it. Each code that fails brings its own message. Nothing is saved here.
std::vector<model::CBLoan*> CBLoanManagerController::processBarcodeList(const QStringList& barcodes)
{
    std::vector<model::CBLoan*> touched;
    for (const QString& code : barcodes)
        processBarcode(code, &touched);
    return touched;
}

void CBLoanManagerController::processBarcode(const QString& barcode,
                                             std::vector<model::CBLoan*>* touched)
{
    if (!barcode.isEmpty()) {
        if (inLoanMode()) {
            if (!lendByBarcode(barcode, touched))
                m_services.alerts.inform(QStringLiteral("Loan %1").arg(m_services.texts.itemNoun),
                                         QStringLiteral("No %1 with barcode %2 to loan")
                                             .arg(m_services.texts.itemPlural.toLower(), barcode));
        } else if (!returnByBarcode(barcode, touched)) {
            m_services.alerts.inform(QStringLiteral("Return %1").arg(m_services.texts.itemNoun),
                                     QStringLiteral("No %1 with barcode %2 can be found")
                                         .arg(m_services.texts.itemPlural.toLower(), barcode));
        }
    }
    // Runs after success, failure and an empty code alike, so the barcode field is ready for the
    // next scan.
    reloadTables();
    setBarcode(QString());
    emit buttonsChanged();
}

// Lends the first free item with this exact barcode and stops there. False means that no loan was
// made, either because no item was free or because the loan could not be inserted.
bool CBLoanManagerController::lendByBarcode(const QString& barcode,
                                            std::vector<model::CBLoan*>* touched)
{
    const QString& field = m_services.texts.barcodeField;
    for (model::CBCollectible* item : m_services.document.allItems()) {
        if (!item || item->valueForKey(field).toString() != barcode)
            continue;
        const auto* current =
            dynamic_cast<model::CBLoan*>(item->valueForKey(u"LastLoan").toObject());
        // An item still out is passed over, not treated as a failure: with two copies under one
        // barcode and the first lent, the second is lent.
        if (current && current->isReturned() == false)
            continue;
        auto* loan =
            dynamic_cast<model::CBLoan*>(m_services.document.context().insertNewObject(u"Loan"));
        if (!loan)
            return false;
        // Only a loan that came without an ID is given one.
        if (loan->uniqueID() == 0)
            loan->autoSetUniqueID();
        loan->setDueDate(m_dueDate);
        loan->setLoanDate(m_services.now());
        // The title as the list shows it ("Series #2 Story"), not the bare story title.
        const model::Value listed = item->valueForKey(u"outlineTitle");
        loan->setValueForKey(u"Title",
                             listed.isNil() ? model::Value(item->outlineTitle()) : listed);
        loan->setValueForKey(u"Loaner", objectValue(loanerForLending()));
        loan->loadTransients();
        // The item points to its current loan and the loan to its item. The LastLoan link is what
        // the check above finds when the barcode is scanned again.
        item->setValueForKey(u"LastLoan", objectValue(loan));
        loan->setValueForKey(u"CollectibleHistory", objectValue(item));
        if (touched)
            touched->push_back(loan);
        debugLoan(*loan, field);
        m_madeChanges = true;
        return true;
    }
    return false;
}

// Searches the outstanding list as last loaded and, unlike lending, does not stop at the first
// match: every outstanding loan with this barcode is returned.
bool CBLoanManagerController::returnByBarcode(const QString& barcode,
                                              std::vector<model::CBLoan*>* touched)
{
    bool found = false;
    // A copy: returning reloads nothing, but the list must not move under the loop.
    const std::vector<model::CBLoan*> outstanding = m_outstanding;
    for (model::CBLoan* loan : outstanding) {
        if (loan->isReturned() || loan->collectibleBarcode() != barcode)
            continue;
        returnLoan(*loan);
        if (touched)
            touched->push_back(loan);
        debugLoan(*loan, m_services.texts.barcodeField);
        found = true;
    }
    return found;
}

// Marks the loan as returned and cuts its CollectibleLast link. CollectibleHistory is not touched,
// so the loan still knows its item.
void CBLoanManagerController::returnLoan(model::CBLoan& loan)
{
    loan.setReturnDate(m_services.now());
    if (loan.valueForKey(u"CollectibleLast").toObject())
        loan.setValueForKey(u"CollectibleLast", model::Value());
    m_madeChanges = true;
}

void CBLoanManagerController::processItem()
{
    if (m_barcode.isEmpty())
        return;
    // The list holds a copy of the barcode, which matters because processBarcode() clears
    // m_barcode before it finishes.
    processBarcodeList({m_barcode});
    save();
}

void CBLoanManagerController::save()
{
    document::PackageError error;
    if (!m_services.document.saveDocument(&error)) {
        m_services.alerts.inform(QStringLiteral("The loans could not be saved"), error.message,
                                 AlertStyle::Critical);
    }
}

// A row outside the table, such as -1 for no selection, gives null, which editLoan() ignores.
model::CBLoan* CBLoanManagerController::loanAt(Table table, int row) const
{
    const std::vector<model::CBLoan*>& loans = this->loans(table);
    return row >= 0 && row < int(loans.size()) ? loans[std::size_t(row)] : nullptr;
}

void CBLoanManagerController::editLoan(model::CBLoan* loan)
{
    if (!loan)
        return;
    document::DocumentUndo& undo = m_services.document.undo();
    // Undo registration is on only for the length of the edit; each path below reaches the line
    // that turns it off again.
    undo.setRegistrationEnabled(true);
    undo.beginGroup();
    // The editor may change the loan while it is open, which is why a cancelled edit has to be
    // undone and not merely ignored.
    const int code = m_services.editor.run(*loan);
    // Inside the group, so that one undo takes the whole edit back.
    if (code != 0 && loan->isReturned() && loan->valueForKey(u"CollectibleLast").toObject())
        loan->setValueForKey(u"CollectibleLast", model::Value());
    // The group must be closed before undoLastGroup(), which takes back the last finished group,
    // here the cancelled edit.
    undo.endGroup();
    if (code == 0)
        undo.undoLastGroup();
    else
        m_madeChanges = true;
    undo.setRegistrationEnabled(false);
    save();
    // Setting or clearing the return date can move the loan to the other table.
    reloadTables();
}

void CBLoanManagerController::editLoanAt(Table table, int row)
{
    editLoan(loanAt(table, row));
}

void CBLoanManagerController::returnOutstandingLoans(const QList<int>& rows)
{
    // Rows are turned into loans first, while the row numbers still match the table the user chose
    // from.
    std::vector<model::CBLoan*> chosen;
    for (int row : rows) {
        if (model::CBLoan* loan = loanAt(Table::Outstanding, row))
            chosen.push_back(loan);
    }
    for (model::CBLoan* loan : chosen) {
        // A loan already returned keeps its original return date.
        if (!loan->isReturned())
            returnLoan(*loan);
    }
    reloadTables();
}

void CBLoanManagerController::removeLoans(Table table, const QList<int>& rows)
{
    std::vector<model::CBLoan*> chosen;
    for (int row : rows) {
        if (model::CBLoan* loan = loanAt(table, row))
            chosen.push_back(loan);
    }
    for (model::CBLoan* loan : chosen)
        m_services.document.context().deleteObject(*loan);
    if (!chosen.empty())
        m_madeChanges = true;
    // The lists still hold pointers to the deleted loans until this reload, so nothing may read
    // them in between.
    reloadTables();
}

// Only a drop on History means a return; any other target is refused with false and changes
// nothing.
bool CBLoanManagerController::dropOutstandingRows(Table target, const QList<int>& rows)
{
    if (target != Table::History)
        return false;
    returnOutstandingLoans(rows);
    return true;
}

QString CBLoanManagerController::scannerStatusTitle() const
{
    return m_statusTitle;
}

void CBLoanManagerController::updateSkarpScannerIcons(int status)
{
    switch (status) {
    case kPhoneOnline:
        m_phoneIcon = QStringLiteral("connection-full-16x16");
        break;
    case kPhoneServerOnly:
        m_phoneIcon = QStringLiteral("connection-half-16x16");
        break;
    case kPhoneNotConnected:
    case kPhoneDisconnected:
        m_phoneIcon = QStringLiteral("connection-empty-16x16");
        break;
    // An unlisted status keeps the current icon.
    default:
        break;
    }
    // Only the statuses the phone link records count; a failed attempt leaves the last one.
    if (status >= kPhoneNotConnected && status <= kPhoneServerOnly)
        m_phoneStatus = status;
    refreshScannerStatus();
}

void CBLoanManagerController::refreshScannerStatus()
{
    const LoanScannerStatus* scanners = m_services.scanners;
    // The phone link takes precedence: another scanner is named only when the phone status is one
    // of the two unconnected ones. A scanner type of 0 counts as no scanner.
    if (m_phoneStatus != kPhoneNotConnected && m_phoneStatus != kPhoneDisconnected)
        m_statusTitle = QStringLiteral("TAV Skarp active");
    else if (scanners && scanners->scannerType() != 0)
        m_statusTitle = QStringLiteral("%1 active").arg(scanners->scannerName());
    else
        m_statusTitle = QStringLiteral("No scanner active");
    emit scannerStatusChanged();
}

} // namespace cv::userfields

#include "moc_CBLoanManagerController.cpp"
