#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace cv
{

// The user's field labels on disk: a property-list dictionary from field id to display name.

// The dictionary in the file; nullopt when there is no file or it cannot be read as one.
std::optional<QVariantMap> readFieldNamesFile(const QString& path);

// Writes the whole dictionary, replacing the file atomically; false when it cannot be written.
bool writeFieldNamesFile(const QString& path, const QVariantMap& labels);

} // namespace cv
