/*
 * Sends a message through Qt's warning output, unquoted, with the caller's folders stripped, so an
 * installed message handler receives it too.
 */
#include "foundation/ConsoleLine.h"

#include <QDebug>
#include <QFileInfo>

namespace cv
{

void writeLocatedConsoleLine(const QString& text, std::source_location where)
{
    qWarning().noquote() << QStringLiteral("%1 [%2]: %3")
                                .arg(QFileInfo(QString::fromUtf8(where.file_name())).fileName())
                                .arg(where.line())
                                .arg(text);
}

} // namespace cv
