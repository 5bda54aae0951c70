/*
 * Holds the fixed table of identifiers that the main window toolbar accepts and hands it out by
 * reference.
 */
#include "mainwindow/covers/ToolbarItems.h"

namespace cv::ToolbarItems
{

const QList<QLatin1String>& allowedIdentifiers()
{
    // Built on the first call and shared by later ones, so callers get a reference, not a copy.
    // Moving an entry moves it in the palette as well.
    static const QList<QLatin1String> identifiers{
        QLatin1String("addAutomatically"),
        QLatin1String("addManually"),
        QLatin1String("removeItem"),
        QLatin1String("editItem"),
        kEditMultiple,
        QLatin1String("viewFolders"),
        QLatin1String("editList"),
        QLatin1String("TAVSkarp"),
        QLatin1String("quickSearch"),
        QLatin1String("sortFieldEditor"),
        QLatin1String("nimboraSync"),
        QLatin1String("cloudSyncStatus"),
        QLatin1String("myTAVCloud"),
        kFlexibleSpace,
        kSeparator,
        QLatin1String("customizeToolbar"),
        QLatin1String("loanManager"),
        QLatin1String("loanItem"),
        QLatin1String("returnItem"),
        QLatin1String("toolbarPrintItem"),
    };
    return identifiers;
}

} // namespace cv::ToolbarItems
