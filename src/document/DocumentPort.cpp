/*
 * Gives commands one way to save and report a failure, and one settings lookup.
 */
#include "document/DocumentPort.h"

#include "document/DocumentPreferences.h"
#include "document/UserDefaults.h"

#include <QDebug>

namespace cv::document
{

void DocumentPort::tellSaveFailure(const PackageError& error, const QString& unsaved)
{
    qWarning().noquote() << error.message << error.detail << unsaved;
}

bool saveDocumentOrTell(DocumentPort& document, const QString& unsaved)
{
    PackageError error;
    if (document.saveDocument(&error))
        return true;
    document.tellSaveFailure(error, unsaved);
    return false;
}

QVariant documentSetting(DocumentPort& document, const QString& key)
{
    // An empty or zero value stored in the database is still valid and wins; a missing key falls
    // through to the user's setting.
    const QVariant own = document.preferences().value(key);
    return own.isValid() ? own : document.defaults().value(key);
}

} // namespace cv::document
