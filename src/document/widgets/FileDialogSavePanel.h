#pragma once

#include "document/CommandWindows.h"

#include <QPointer>
#include <QWidget>

namespace cv::document
{

// The product's save panel: a file dialog over the given window that names a database package.
// The package is a folder, so the dialog is told not to confirm overwriting; the commands refuse
// an existing name themselves.
class FileDialogSavePanel final : public SavePanel
{
public:
    explicit FileDialogSavePanel(QWidget* parentWindow = nullptr)
        : m_parent(parentWindow)
    {
    }

    QString chooseSavePath(const QString& title, const QString& folder, const QString& proposedName,
                           const QString& extension) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace cv::document
