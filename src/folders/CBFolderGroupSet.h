#pragma once

#include "folders/CBFolderGroup.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace cv
{

class CBApplicationDelegate;

// A named, ordered list of folder levels, outermost first: how the folder panel groups the
// collection. A set owns its levels as values, so no two sets ever share one.
class CBFolderGroupSet
{
public:
    static constexpr QLatin1StringView kClassName{"CBFolderGroupSet"};

    // A set named "New Group" without levels, with a fresh UUID.
    CBFolderGroupSet();

    // A copy to edit as a new set: "<name> copy", levels of its own, and no UUID until it is
    // archived.
    static CBFolderGroupSet initWithFolderGroupSet(const CBFolderGroupSet& set);

    // The set's archive, every level a dictionary of its own inside "selectedFolders". A set
    // without a UUID gets a fresh one first, so every stored set has one.
    QVariantMap encodeWithCoder();
    // The archived set; levels whose folder key the registry does not know (a deleted
    // user-defined field, a retired key) are left out and the others keep their order; a missing
    // UUID is made up. Nothing, with a debug line, when the archive is not a set.
    static std::optional<CBFolderGroupSet> initWithCoder(const QVariant& archived,
                                                         const CBApplicationDelegate* registry);

    // The folder keys of the levels in order, as the folder tree takes them.
    QStringList folderStructure() const;

    const QList<CBFolderGroup>& selectedFolders() const { return m_selectedFolders; }
    QList<CBFolderGroup>& selectedFolders() { return m_selectedFolders; }
    void setSelectedFolders(const QList<CBFolderGroup>& groups) { m_selectedFolders = groups; }
    const QString& folderSetName() const { return m_folderSetName; }
    void setFolderSetName(const QString& name) { m_folderSetName = name; }
    const QString& UUID() const { return m_UUID; }
    void setUUID(const QString& uuid) { m_UUID = uuid; }

private:
    QList<CBFolderGroup> m_selectedFolders;
    QString m_folderSetName;
    QString m_UUID;
};

} // namespace cv
