#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace cv
{

class CBApplicationDelegate;

// One level of a folder set: the folder key the folder tree groups by, the key the level was
// chosen with and the name the user sees.
class CBFolderGroup
{
public:
    static constexpr QLatin1StringView kClassName{"CBFolderGroup"};

    CBFolderGroup() = default;

    // A level for `key`: its display name and folder key are the name of the registry's folder row
    // for the key (a user-defined field's name for its meta key); both stay empty without a
    // registry or for a key it does not know.
    static CBFolderGroup folderGroupWithKey(const QString& key,
                                            const CBApplicationDelegate* registry);

    const QString& getDisplayName() const { return m_displayName; }

    // The level's archive: "displayName", "groupName" and "folderKey".
    QVariantMap encodeWithCoder() const;
    // The archived level. Older archives kept the folder key under "displayName" and no group
    // name; the display name is never taken from the archive but looked up again, so a field the
    // user renamed shows its current label. Nothing, with a debug line, when the entry is not a
    // level or names no folder key.
    static std::optional<CBFolderGroup> initWithCoder(const QVariant& archived,
                                                      const CBApplicationDelegate* registry);

    const QString& displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    const QString& folderKey() const { return m_folderKey; }
    void setFolderKey(const QString& key) { m_folderKey = key; }
    const QString& groupName() const { return m_groupName; }
    void setGroupName(const QString& name) { m_groupName = name; }

    friend bool operator==(const CBFolderGroup&, const CBFolderGroup&) = default;

private:
    QString m_displayName;
    QString m_folderKey;
    QString m_groupName;
};

} // namespace cv
