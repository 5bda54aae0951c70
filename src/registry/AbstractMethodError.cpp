/*
 * Builds the exception's text around the operation's name, as the UTF-8 that reason() decodes
 * again.
 */
#include "registry/AbstractMethodError.h"

namespace cv
{

AbstractMethodError::AbstractMethodError(const QString& operation)
    : std::logic_error(QStringLiteral("!!!!!!!!!!!!!!!!!!!! %1 is an abstract method")
                           .arg(operation)
                           .toStdString())
{
}

} // namespace cv
