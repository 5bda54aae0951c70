/*
 * Applies a stylesheet to an XML document, either returning the text or saving it to disk. The
 * saving function gets its text from the in-memory one, so a failed transformation ends before the
 * output file is opened.
 */
#include "folders/CBXSLT.h"

#include "folders/DetailsRenderer.h"
#include "foundation/ConsoleLine.h"

#include <QSaveFile>

namespace cv::CBXSLT
{

std::optional<QString> resultOfApplyingXSLT(const QString& xslPath, QByteArrayView xmlDocument)
{
    if (xslPath.isEmpty() || xmlDocument.isEmpty())
        return std::nullopt;
    const RenderResult result = DetailsRenderer().renderWithStylesheet(xslPath, xmlDocument);
    if (!result.ok()) {
        writeLocatedConsoleLine(result.error);
        return std::nullopt;
    }
    return QString::fromUtf8(result.html);
}

bool applyXSLT(const QString& xslPath, QByteArrayView xmlDocument, const QString& outputPath)
{
    if (outputPath.isEmpty()) {
        writeLocatedConsoleLine(QStringLiteral("Error: file is NIL"));
        return false;
    }
    const std::optional<QString> result = resultOfApplyingXSLT(xslPath, xmlDocument);
    if (!result) {
        writeLocatedConsoleLine(QStringLiteral("Error: result is NIL"));
        return false;
    }
    QSaveFile file(outputPath);
    // The order matters: QSaveFile writes to a temporary file and only commit() puts it in place
    // of the target, so a failed open or write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(result->toUtf8()) < 0 || !file.commit()) {
        writeLocatedConsoleLine(
            QStringLiteral("Error: failed to save result to %1").arg(outputPath));
        return false;
    }
    return true;
}

} // namespace cv::CBXSLT
