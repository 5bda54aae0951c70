#include "registry/FieldNamesFile.h"

namespace cv
{

std::optional<QVariantMap> readFieldNamesFile(const QString& path)
{
    Q_UNUSED(path);
    return std::nullopt;
}

bool writeFieldNamesFile(const QString& path, const QVariantMap& labels)
{
    Q_UNUSED(path);
    Q_UNUSED(labels);
    return false;
}

} // namespace cv
