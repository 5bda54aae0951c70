/*
 * Builds the statistics menu from the registry's folder records and maps a click back to a folder
 * key. A menu item carries just a number, its index in the key list, so the menu and the keys have
 * to be used as a pair from the same build. Fields without a record, a listed category or a title
 * are skipped before they take up a number.
 */
#include "mainwindow/menus/StatisticsMenu.h"

#include "foundation/CBDebugger.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "registry/CBApplicationDelegate.h"
#include "registry/UserDefinedFieldSource.h"

namespace cv::mainwindow
{

namespace
{

QString fieldTitle(const CBApplicationDelegate& registry, const UserDefinedFieldSource* userFields,
                   const CBFolderMetadata& record)
{
    // User-defined fields are recognised by this marker in the display name, which then also
    // serves as the lookup key.
    if (record.displayName.contains(u"UDFxUDFx")) {
        if (userFields) {
            if (const auto field = userFields->findByMetaKey(record.displayName))
                return field->fieldName;
        }
        return record.displayName;
    }
    if (!record.metadataKey.isEmpty()) {
        const QString current =
            registry.fieldNameMetadataForMetaDataKey(record.metadataKey).fieldName;
        // Tests for null, not for empty: an empty but non-null label is returned, and
        // statisticsMenu then leaves the field out.
        if (!current.isNull())
            return current;
    }
    return record.displayName;
}

} // namespace

StatisticsMenu statisticsMenu(const CBApplicationDelegate& registry,
                              const UserDefinedFieldSource* userFields)
{
    StatisticsMenu menu;
    const QStringList categories = registry.folderCategories();
    // Adds one submenu per category in the same order, so an index into categories is also valid
    // for menu.categories. A category without fields keeps its empty submenu.
    for (const QString& category : categories)
        menu.categories.append(MenuEntry::submenuOf(category, {}));

    for (const QString& metaKey : registry.availableFolderMetaKeys()) {
        const CBFolderMetadata record = registry.folderMetadataForMetaKey(metaKey);
        if (record == CBFolderMetadata{}) {
            CBDebugger::addDebug(
                QStringLiteral("updateStatisticsMenu: no FolderMetaData found for key: %1")
                    .arg(metaKey));
            continue;
        }
        const qsizetype categoryIndex = categories.indexOf(record.categoryName);
        if (categoryIndex < 0)
            continue;
        const QString title = fieldTitle(registry, userFields, record);
        if (title.isEmpty())
            continue;
        MenuEntry item =
            MenuEntry::item(title, QLatin1String(MenuActionNames::kStatisticsFolderButtonDidClick));
        // Read before the key is appended, so the first item gets 0 and the tag equals the index
        // its key is about to take.
        item.tag = int(menu.keys.size());
        menu.keys.append(record.metadataKey);
        menu.categories[categoryIndex].submenu.append(item);
    }
    return menu;
}

QString statisticsKeyForClick(const QStringList& keys, int tag, const QString& title)
{
    // With three keys, tag 2 finds the last one, while tag 3 or -1 gives a null key and so the
    // title.
    const QString key = tag >= 0 && tag < keys.size() ? keys.at(tag) : QString();
    return key.isEmpty() ? title : key;
}

} // namespace cv::mainwindow
