#include "folders/EmptyDetailsPage.h"

namespace cv
{

QByteArray emptyDetailsPage(const QString& cssFile)
{
    // The file name comes from a template file, so it is escaped for its attribute.
    return QStringLiteral("<html><head>"
                          "<link rel=\"StyleSheet\" type=\"text/css\" href=\"%1\">"
                          "<meta http-equiv=\"Pragma\" content=\"no-cache\">"
                          "<meta http-equiv=\"Expires\" content=\"-1\">"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
                          "</head><body></body></html>")
        .arg(cssFile.toHtmlEscaped())
        .toUtf8();
}

} // namespace cv
