#include "registry/FieldNamesFile.h"

#include "foundation/PropertyList.h"

#include <QDir>
#include <QFileInfo>

namespace cv
{

namespace
{

QString expandedPath(const QString& path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

std::optional<QVariantMap> readFieldNamesFile(const QString& path)
{
    const std::optional<QVariant> value = PropertyList::read(expandedPath(path));
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

bool writeFieldNamesFile(const QString& path, const QVariantMap& labels)
{
    const QString target = expandedPath(path);
    // The support folder is made on first use; a fresh user has none yet.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    return PropertyList::write(target, labels);
}

} // namespace cv
