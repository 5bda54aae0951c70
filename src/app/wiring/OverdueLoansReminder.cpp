/*
 * Asks once whether to open the loan manager when loans are overdue. The first folder selection
 * reaches remind() through the event queue; it checks the setting, then the store, and only then
 * shows the dialog. The dialog's checkbox is written back to the same setting.
 */
#include "app/wiring/OverdueLoansReminder.h"

#include "document/UserDefaults.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "model/entities/CBLoan.h"
#include "model/store/Context.h"
#include "ui/CBCheckboxMessageController.h"

#include <QCheckBox>

#include <algorithm>
#include <utility>

namespace cv::app
{

namespace
{

// True means the user wants the reminder. The checkbox says the opposite, so remind() inverts it.
constexpr char kNotifyOverdueLoans[] = "kPreferencesNotifyOverdueLoans";

// Whether an open loan is past its due date; a failed fetch counts as none.
bool hasOverdueLoans(model::Context& context)
{
    model::FetchRequest request{QStringLiteral("Loan")};
    // The fetch narrows the loans to those not yet returned; isOverdue then judges each of them in
    // memory.
    request.predicate = model::Predicate::parse(QStringLiteral("ReturnDate = nil"));
    const model::FetchResult found = context.fetch(request);
    if (!found.ok())
        return false;
    return std::any_of(found.objects.begin(), found.objects.end(), [](model::Object* object) {
        const auto* loan = dynamic_cast<const model::CBLoan*>(object);
        return loan && loan->isOverdue();
    });
}

} // namespace

OverdueLoansReminder::OverdueLoansReminder(Services services,
                                           mainwindow::FolderPanelController& folders,
                                           QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Queued: the question waits until the folders have finished showing what they restore.
    connect(&folders, &mainwindow::FolderPanelController::folderSelected, this,
            &OverdueLoansReminder::remind, Qt::QueuedConnection);
}

void OverdueLoansReminder::remind()
{
    // The flag is set before any check, so the first call uses up the only chance even when
    // nothing is shown. It also turns away folder selections that arrive while the modal dialog is
    // running.
    if (std::exchange(m_didShow, true))
        return;
    const QString notifyKey = QLatin1String(kNotifyOverdueLoans);
    // The setting is tested first, which spares the fetch when reminders are off.
    if (!m_services.defaults.boolValue(notifyKey) || !hasOverdueLoans(m_services.context))
        return;
    CBCheckboxMessageController dialog(m_services.mainWindow);
    dialog.initWithTitle(
        tr("Overdue Loans"),
        tr("There are overdue loans. Would you like to open the loan manager now?"),
        tr("Don't notify me about overdue loans"), false);
    dialog.centerOnMainWindow();
    dialog.showModal();
    // Stored whichever button closed the dialog: a ticked box writes false.
    m_services.defaults.setValue(notifyKey, !dialog.checkboxButton()->isChecked());
    if (dialog.returnCode() == 1 && m_services.openLoanManager)
        m_services.openLoanManager();
}

} // namespace cv::app

#include "moc_OverdueLoansReminder.cpp"
