#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace cv::CBXSLT
{

// The text of applying the stylesheet at `xslPath` to the XML document, with the stylesheet's
// output settings; none when either is missing or the transformation fails (a console line
// says why).
std::optional<QString> resultOfApplyingXSLT(const QString& xslPath, QByteArrayView xmlDocument);

// Writes that text, UTF-8, to `outputPath`, replacing the file whole or not at all.
bool applyXSLT(const QString& xslPath, QByteArrayView xmlDocument, const QString& outputPath);

} // namespace cv::CBXSLT
