#include "userfields/widgets/StepProgressDialog.h"
#include "foundation/StoringProgress.h"

#include <QProgressDialog>
#include <QWidget>

#include <memory>

namespace cv::userfields
{
StepProgress stepProgressDialog(QWidget& window, const QString& objectName, const QString& title,
                                const QString& label)
{
    return [&window, objectName, title, label,
            dialog = std::make_shared<std::unique_ptr<QProgressDialog>>()](qsizetype done,
                                                                           qsizetype total) {
        if (done >= total) {
            dialog->reset();
            return;
        }
        if (!*dialog) {
            *dialog = std::make_unique<QProgressDialog>(label, QString(), 0, int(total), &window);
            (*dialog)->setObjectName(objectName);
            (*dialog)->setWindowTitle(title);
            (*dialog)->setWindowModality(Qt::WindowModal);
            (*dialog)->setMinimumDuration(500);
        }
        (*dialog)->setValue(int(done));
        if (done == total - 1 && done >= kProgressShownBeforeStoringFrom)
            (*dialog)->show();
    };
}

} // namespace cv::userfields
