#pragma once

#include "foundation/Scheduler.h"
#include "model/core/ObserverHandle.h"
#include "userfields/LoanTexts.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace cv
{
class Alerts;
}

namespace cv::document
{
class DocumentPort;
class LoanEditor;
} // namespace cv::document

namespace cv::model
{
class CBCollectible;
class CBLoan;
class CBLoaner;
} // namespace cv::model

namespace cv::userfields
{

class LoanScannerStatus;

// The loan manager's state and rules: the outstanding loans and the loan history as two lists
// filtered by a search text, lending and returning items by barcode (typed or scanned in
// bursts), editing, returning and deleting loans, the due date of new loans and the status of
// the barcode inputs. Nothing here saves except a typed barcode's action: the document saves
// when the window closes.
class CBLoanManagerController final : public QObject
{
    Q_OBJECT
public:
    static constexpr char kLoanDaysKey[] = "kPreferencesLoansNrDays";
    static constexpr std::chrono::milliseconds kSearchDelay{400};

    enum class Table { Outstanding, History };
    enum ScreenMode { LoanMode = 0, ReturnMode = 1 };

    struct Services {
        document::DocumentPort& document;
        Alerts& alerts;
        Scheduler& scheduler;
        // Edits one loan; answers 0 for Cancel. The manager owns the undo group around it.
        document::LoanEditor& editor;
        // The barcode inputs; nullptr when there are none.
        const LoanScannerStatus* scanners = nullptr;
        std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc;
        LoanTexts texts = {};
    };

    explicit CBLoanManagerController(Services services, QObject* parent = nullptr);
    ~CBLoanManagerController() override;

    // --- Texts of the window ---------------------------------------------------------------
    QString barcodeTextFieldTitle() const;
    QString barcodeColumnTitle() const { return m_services.texts.barcodeLabel; }
    QString itemColumnTitle() const { return m_services.texts.itemNoun; }
    QString loanItemTitle() const;
    QString returnItemTitle() const;
    // "dd-MMMM-yyyy", or empty without a due date.
    QString getDueDateString() const;

    // --- The two tables ----------------------------------------------------------------------
    const std::vector<model::CBLoan*>& outstandingLoans() const { return m_outstanding; }
    const std::vector<model::CBLoan*>& loanHistory() const { return m_history; }
    const std::vector<model::CBLoan*>& loans(Table table) const;
    // Fetches both lists again under the search text.
    void reloadTables();
    // Sorts a table's list on the column's key; each click on a column flips its order, the
    // first sorts ascending. Lasts until the next reload.
    void sortTable(Table table, const QString& key);
    // The loan is shown red in the outstanding table.
    bool isOverdue(const model::CBLoan& loan) const;

    // --- Search --------------------------------------------------------------------------------
    QString currentSearchString() const { return m_search; }
    // Both tables reload once, kSearchDelay after the last change.
    void setCurrentSearchString(const QString& text);

    // --- Mode, barcode, loaner, due date -------------------------------------------------------
    int screenMode() const { return m_screenMode; }
    void setScreenMode(int mode);
    bool inLoanMode() const { return m_screenMode == LoanMode; }
    bool inReturnMode() const { return m_screenMode == ReturnMode; }

    QString barcode() const { return m_barcode; }
    void setBarcode(const QString& barcode);
    bool loanButtonEnabled() const;
    bool returnButtonEnabled() const;

    model::CBLoaner* currentLoaner() const { return m_loaner; }
    QStringList loanerNames() const;
    // The loaner of that name, made when there is none; an empty name chooses nobody.
    void chooseLoanerNamed(const QString& name);
    // The name the loaner field shows while it is typed. A loan made before the field is left
    // (a scan arriving meanwhile) goes to this name, not to an earlier choice or to nobody; the
    // record is found or made only then, so a half-typed name never becomes a loaner.
    void setLoanerText(const QString& name);

    int nrDays() const { return m_nrDays; }
    // Stores the period in the database's preferences; new loans are due that many days from now.
    void setNrDays(int days);
    QDateTime dueDate() const { return m_dueDate; }
    void setDueDate(const QDateTime& date);

    // --- Lending and returning ---------------------------------------------------------------
    // A burst of codes from the document, in order; answers the loans made or returned.
    std::vector<model::CBLoan*> processBarcodeList(const QStringList& barcodes);
    // Lends (loan mode) or returns (return mode) by one code; adds what it made or returned to
    // `touched` when given.
    void processBarcode(const QString& barcode, std::vector<model::CBLoan*>* touched);
    // The typed code's button: acts on it and saves at once.
    void processItem();

    // Edits the loan in the loan editor inside one undo group; a cancelled edit is taken back.
    void editLoan(model::CBLoan* loan);
    void editLoanAt(Table table, int row);
    void returnOutstandingLoans(const QList<int>& rows);
    void removeLoans(Table table, const QList<int>& rows);
    // A drop of outstanding rows on a table: returns them when it is the history table; false
    // (refused) on the outstanding table.
    bool dropOutstandingRows(Table target, const QList<int>& rows);

    // Enabling rules of the table buttons by the number of selected rows.
    static bool editEnabled(int selectedRows) { return selectedRows == 1; }
    static bool removeEnabled(int selectedRows) { return selectedRows >= 1; }

    // --- Barcode inputs ------------------------------------------------------------------------
    QString scannerStatusTitle() const;
    // "connection-full-16x16", "connection-half-16x16" or "connection-empty-16x16".
    QString phoneIconName() const { return m_phoneIcon; }
    void updateSkarpScannerIcons(int status);
    void refreshScannerStatus();

    // Anything was lent, returned, edited or deleted since the window opened.
    bool madeChanges() const { return m_madeChanges; }

signals:
    void tablesReloaded();
    void barcodeChanged();
    void buttonsChanged();
    void scannerStatusChanged();
    void dueDateChanged();

private:
    void loadTable(Table table);
    bool lendByBarcode(const QString& barcode, std::vector<model::CBLoan*>* touched);
    // The loaner the field names now, found or made by that name; nullptr for an empty field.
    model::CBLoaner* loanerForLending();
    bool returnByBarcode(const QString& barcode, std::vector<model::CBLoan*>* touched);
    model::CBLoan* loanAt(Table table, int row) const;
    void returnLoan(model::CBLoan& loan);
    void save();
    void performQuickSearch();
    std::vector<model::CBLoan*>& list(Table table);

    Services m_services;
    std::vector<model::CBLoan*> m_outstanding;
    std::vector<model::CBLoan*> m_history;
    int m_screenMode = LoanMode;
    QString m_barcode;
    int m_nrDays = 0;
    QDateTime m_dueDate;
    model::CBLoaner* m_loaner = nullptr;
    QString m_loanerText;
    QHash<QString, bool> m_outstandingSorts;
    QHash<QString, bool> m_historySorts;
    QString m_search;
    int m_phoneStatus = 0;
    QString m_phoneIcon;
    QString m_statusTitle;
    bool m_madeChanges = false;
    model::ObserverHandle m_statusObserver;
    ScheduledTask m_searchTimer; // last: cancelled before the rest goes
};

} // namespace cv::userfields
