/*
 * Each helper calls the function passed to it when one is set and otherwise falls back to Qt's own
 * desktop service.
 */
#include "document/widgets/PrefWindowServices.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace cv::document
{

QString PrefWindowServices::chooseFolderWith(const FolderChooser& chooser, QWidget* parent,
                                             const QString& title)
{
    if (chooser)
        return chooser(parent, title);
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

bool PrefWindowServices::openWith(const UrlOpener& opener, const QUrl& url)
{
    // Checked before the choice is made, so a supplied opener is not called with an empty or
    // invalid address either.
    if (!url.isValid() || url.isEmpty())
        return false;
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

} // namespace cv::document
