/*
 * Asks for the place of a new package through the save panel and hands back the path without
 * creating anything.
 */
#include "app/session/NewDatabasePanel.h"

#include "document/DatabasePackage.h"
#include "document/widgets/FileDialogSavePanel.h"
#include "foundation/AppFolders.h"

namespace cv::app::NewDatabasePanel
{

QString choosePath(QWidget* parent)
{
    using document::DatabasePackage;
    document::FileDialogSavePanel panel(parent);
    const QString chosen = panel.chooseSavePath(
        QStringLiteral("New %1 Database").arg(QLatin1String(DatabasePackage::kDatabaseName)),
        AppFolders::documentsFolder(), QStringLiteral("Untitled"),
        QString::fromLatin1(DatabasePackage::kExtension));
    // A cancelled panel gives an empty path, which skips withExtension so that callers can still
    // recognise it.
    return chosen.isEmpty() ? QString() : DatabasePackage::withExtension(chosen);
}

} // namespace cv::app::NewDatabasePanel
