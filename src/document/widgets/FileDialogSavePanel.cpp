/*
 * Runs a modal file dialog in save mode, starting in the given folder or, without one, in the home
 * folder, and returns the chosen path, or an empty string when the user cancels.
 */
#include "document/widgets/FileDialogSavePanel.h"

#include "document/DatabasePackage.h"

#include <QDir>
#include <QFileDialog>

namespace cv::document
{

QString FileDialogSavePanel::chooseSavePath(const QString& title, const QString& folder,
                                            const QString& proposedName, const QString& extension)
{
    QFileDialog dialog(m_parent, title, folder.isEmpty() ? QDir::homePath() : folder);
    dialog.setObjectName(QStringLiteral("savePanel"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The kind of file, not the panel's title: "Save a Copy As database" would name no kind.
    dialog.setNameFilter(QStringLiteral("%1 Database (*.%2)")
                             .arg(QLatin1String(DatabasePackage::kDatabaseName), extension));
    // Completes a name typed without a suffix: with the extension "abc", typing "Comics" gives
    // "Comics.abc".
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace cv::document
