#include "userfields/widgets/StepProgressDialog.h"
#include "foundation/StoringProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace cv::userfields
{
namespace
{

std::unique_ptr<QProgressDialog> newDialog(QWidget& window, const QString& objectName,
                                           const QString& title, const QString& label,
                                           const StepReport& report)
{
    // A command that cannot stop has no Cancel; one that can offers it until its store step.
    auto dialog = std::make_unique<QProgressDialog>(
        label,
        report.stoppable ? QCoreApplication::translate("StepProgressDialog", "Cancel") : QString(),
        0, int(report.total), &window);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(500);
    // The command ends the bar itself, at its last report.
    dialog->setAutoReset(false);
    return dialog;
}

// The steps between two reports turn no event loop: what the bar shows, and a click on its
// Cancel, is taken in here.
void takeEvents(QProgressDialog& dialog)
{
    if (!dialog.isVisible())
        return;
    QCoreApplication::processEvents();
    dialog.repaint();
}

} // namespace

StepProgress stepProgressDialog(QWidget& window, const QString& objectName, const QString& title,
                                const QString& label)
{
    return [&window, objectName, title, label,
            dialog = std::make_shared<std::unique_ptr<QProgressDialog>>()](
               const StepReport& report) {
        if (report.done >= report.total) {
            dialog->reset();
            return true;
        }
        if (!*dialog)
            *dialog = newDialog(window, objectName, title, label, report);
        QProgressDialog& bar = **dialog;
        // Cancelled (or closed), the bar stays down while the command ends.
        if (bar.wasCanceled())
            return false;
        if (auto* cancel = bar.findChild<QPushButton*>())
            cancel->setEnabled(report.stoppable);
        bar.setValue(int(report.done));
        // Storing many items alone takes half a second or more: the bar is up from the start.
        if (!bar.isVisible() && report.total - 1 >= kProgressShownBeforeStoringFrom)
            bar.show();
        takeEvents(bar);
        return !bar.wasCanceled();
    };
}

} // namespace cv::userfields
