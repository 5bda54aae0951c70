#include "folders/CBXSLT.h"

#include "folders/DetailsRenderer.h"

#include <QFileInfo>
#include <QSaveFile>

#include <source_location>

namespace cv::CBXSLT
{

namespace
{

// Console lines carry the source file's name and line, as every error path does.
void writeConsoleLine(const QString& text,
                      std::source_location where = std::source_location::current())
{
    qWarning().noquote() << QStringLiteral("%1 [%2]: %3")
                                .arg(QFileInfo(QString::fromUtf8(where.file_name())).fileName())
                                .arg(where.line())
                                .arg(text);
}

} // namespace

std::optional<QString> resultOfApplyingXSLT(const QString& xslPath, QByteArrayView xmlDocument)
{
    if (xslPath.isEmpty() || xmlDocument.isEmpty())
        return std::nullopt;
    const RenderResult result = DetailsRenderer().renderWithStylesheet(xslPath, xmlDocument);
    if (!result.ok()) {
        writeConsoleLine(result.error);
        return std::nullopt;
    }
    return QString::fromUtf8(result.html);
}

bool applyXSLT(const QString& xslPath, QByteArrayView xmlDocument, const QString& outputPath)
{
    if (outputPath.isEmpty()) {
        writeConsoleLine(QStringLiteral("Error: file is NIL"));
        return false;
    }
    const std::optional<QString> result = resultOfApplyingXSLT(xslPath, xmlDocument);
    if (!result) {
        writeConsoleLine(QStringLiteral("Error: result is NIL"));
        return false;
    }
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(result->toUtf8()) < 0 || !file.commit()) {
        writeConsoleLine(QStringLiteral("Error: failed to save result to %1").arg(outputPath));
        return false;
    }
    return true;
}

} // namespace cv::CBXSLT
