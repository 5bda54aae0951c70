/*
 * Decides which items the toolbar shows, and the label and command of each. The user's choice is
 * read through ToolbarSettings as an untyped value, so toolbarIdentifiers checks its shape before
 * using it and goes back to the default layout when the shape is wrong. Labels and commands are
 * looked up by the same identifiers, and both lookups return the identifier itself when the table
 * has no entry. An item added without a table entry therefore shows its raw identifier and sends
 * it as its command.
 */
#include "mainwindow/menus/ToolbarLayout.h"

#include "document/UserDefaults.h"
#include "mainwindow/covers/ToolbarItems.h"
#include "mainwindow/menus/MenuActionNames.h"

#include <QHash>

#include <QSet>

namespace cv::mainwindow
{

namespace
{

const QString kToolbarKey = QStringLiteral("kPreferencesToolbarIdentifiers");

// Spaces and separators look alike and may stand in several places, while another item is kept
// once.
bool repeatable(const QString& identifier)
{
    return identifier == ToolbarItems::kFlexibleSpace || identifier == ToolbarItems::kSeparator;
}

} // namespace

QVariant UserDefaultsToolbarSettings::storedIdentifiers() const
{
    return m_defaults.value(kToolbarKey);
}

// Writes the list as given; filtering and removal of duplicates happen on reading, in
// toolbarIdentifiers.
void UserDefaultsToolbarSettings::storeIdentifiers(const QStringList& identifiers)
{
    m_defaults.setValue(kToolbarKey, identifiers);
}

QString toolbarItemLabel(const QString& identifier)
{
    // Built on the first call and shared by later ones. The label for multiple editing comes from
    // the item's own class, so the two cannot drift apart.
    static const QHash<QString, QString> labels{
        {QStringLiteral("addAutomatically"), QStringLiteral("Add Comics")},
        {QStringLiteral("addManually"), QStringLiteral("Add Manually")},
        {QStringLiteral("removeItem"), QStringLiteral("Remove")},
        {QStringLiteral("editItem"), QStringLiteral("Edit")},
        {QString(ToolbarItems::kEditMultiple), QString(ToolbarItems::EditMultipleItem::label)},
        {QStringLiteral("viewFolders"), QStringLiteral("Folders")},
        {QStringLiteral("editList"), QStringLiteral("Pick Lists")},
        {QStringLiteral("TAVSkarp"), QStringLiteral("Phone Scanner")},
        {QStringLiteral("quickSearch"), QStringLiteral("Search")},
        {QStringLiteral("sortFieldEditor"), QStringLiteral("Sort Fields")},
        {QStringLiteral("nimboraSync"), QStringLiteral("Sync")},
        {QStringLiteral("cloudSyncStatus"), QStringLiteral("Sync Status")},
        {QStringLiteral("myTAVCloud"), QStringLiteral("My Cloud")},
        {QString(ToolbarItems::kFlexibleSpace), QStringLiteral("Flexible Space")},
        {QString(ToolbarItems::kSeparator), QStringLiteral("Separator")},
        {QStringLiteral("customizeToolbar"), QStringLiteral("Customize")},
        {QStringLiteral("loanManager"), QStringLiteral("Loans")},
        {QStringLiteral("loanItem"), QStringLiteral("Lend")},
        {QStringLiteral("returnItem"), QStringLiteral("Return")},
        {QStringLiteral("toolbarPrintItem"), QStringLiteral("Print")},
    };
    return labels.value(identifier, identifier);
}

QString toolbarActionName(const QString& identifier)
{
    // The items that stand for a main menu command send that command's name, so one handler
    // serves both places.
    static const QHash<QString, QString> commands{
        {QString(ToolbarItems::kEditMultiple),
         QString::fromLatin1(MenuActionNames::kEditSelectedRootItems)},
        {QStringLiteral("sortFieldEditor"), QStringLiteral("showSortFieldEditor")},
        {QStringLiteral("toolbarPrintItem"), QStringLiteral("printCollection")},
        {QStringLiteral("editList"), QStringLiteral("editItemLookupLists")},
        {QStringLiteral("loanManager"), QStringLiteral("manageLoans")},
        {QStringLiteral("nimboraSync"), QStringLiteral("syncWithNimbora")},
        {QStringLiteral("myTAVCloud"), QStringLiteral("openNimboraSite")},
    };
    // Items missing from the table use their identifier as the command: "loanItem" sends
    // "loanItem", while "loanManager" sends "manageLoans".
    return commands.value(identifier, identifier);
}

// This order is the layout from left to right in a left-to-right interface. toolbarIdentifiers
// returns it as it stands, without checking it against the allowed identifiers.
QStringList defaultToolbarIdentifiers()
{
    return {
        QStringLiteral("addAutomatically"), QStringLiteral("addManually"),
        QStringLiteral("editItem"),         QString(ToolbarItems::kEditMultiple),
        QStringLiteral("removeItem"),       QString(ToolbarItems::kSeparator),
        QStringLiteral("viewFolders"),      QStringLiteral("loanItem"),
        QStringLiteral("returnItem"),       QString(ToolbarItems::kFlexibleSpace),
        QStringLiteral("cloudSyncStatus"),  QStringLiteral("quickSearch"),
    };
}

QStringList toolbarIdentifiers(const ToolbarSettings& settings)
{
    const QVariant stored = settings.storedIdentifiers();
    // A value that was never stored is an invalid QVariant and fails both tests, so it leads to
    // the defaults too.
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList)
        return defaultToolbarIdentifiers();
    const QVariantList values = stored.toList();
    QStringList identifiers;
    QSet<QString> seen;
    const QList<QLatin1String>& allowed = ToolbarItems::allowedIdentifiers();
    for (const QVariant& value : values) {
        // One element that is not a string discards the whole stored list, whereas an unknown
        // identifier below costs just that item.
        if (value.typeId() != QMetaType::QString)
            return defaultToolbarIdentifiers();
        const QString identifier = value.toString();
        if (!allowed.contains(identifier))
            continue;
        // The first occurrence wins. If all are allowed, editItem, kSeparator, editItem,
        // kSeparator becomes editItem, kSeparator, kSeparator.
        if (!repeatable(identifier) && seen.contains(identifier))
            continue;
        seen.insert(identifier);
        identifiers.append(identifier);
    }
    // May be empty, when the stored list was empty or held no allowed identifier; the defaults are
    // not put in its place.
    return identifiers;
}

} // namespace cv::mainwindow
