#include "userfields/widgets/StepProgressDialog.h"
#include "foundation/StoringProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

// The bar of one command: the steps between two reports turn no event loop, so what the bar
// shows, and a click on its Cancel, is taken in at the reports, a few times a second.
struct Bar {
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer sinceEvents;

    void takeEvents(bool now)
    {
        if (!dialog->isVisible() || (!now && sinceEvents.isValid() && sinceEvents.elapsed() < 40))
            return;
        QCoreApplication::processEvents();
        // Painted now, not when the event loop next turns (the store step never turns it).
        if (now)
            dialog->repaint();
        sinceEvents.start();
    }
};

} // namespace

StepProgress stepProgressDialog(QWidget& window, const QString& objectName, const QString& title,
                                const QString& label)
{
    return [&window, objectName, title, label,
            bar = std::make_shared<Bar>()](const StepReport& report) {
        if (report.done >= report.total) {
            bar->dialog.reset();
            return true;
        }
        if (!bar->dialog)
            bar->dialog = newDialog(window, objectName, title, label, report);
        QProgressDialog& dialog = *bar->dialog;
        // Cancelled (or closed), the bar stays down while the command ends.
        if (dialog.wasCanceled())
            return false;
        if (auto* cancel = dialog.findChild<QPushButton*>())
            cancel->setEnabled(report.stoppable);
        dialog.setValue(int(report.done));
        const bool storing = report.done == report.total - 1;
        // Storing many items alone takes half a second or more: the bar is up from the start.
        const bool showing =
            !dialog.isVisible() && report.total - 1 >= kProgressShownBeforeStoringFrom;
        if (showing)
            dialog.show();
        bar->takeEvents(showing || storing);
        return !dialog.wasCanceled();
    };
}

} // namespace cv::userfields
