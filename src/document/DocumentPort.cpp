#include "document/DocumentPort.h"

#include "document/DocumentPreferences.h"
#include "document/UserDefaults.h"

namespace cv::document
{

QVariant documentSetting(DocumentPort& document, const QString& key)
{
    const QVariant own = document.preferences().value(key);
    return own.isValid() ? own : document.defaults().value(key);
}

} // namespace cv::document
