#include "userfields/PickListKeys.h"

#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBLoaner.h"
#include "model/entities/CBLookupItem.h"
#include "model/entities/CBPerson.h"
#include "model/entities/CBPublisher.h"
#include "model/entities/CBSeries.h"
#include "registry/CBApplicationDelegate.h"
#include "registry/UserDefinedFieldDefinition.h"
#include "registry/UserDefinedFieldSource.h"

namespace cv::userfields::PickListKeys
{

bool isUserDefined(const QString& key)
{
    return key.contains(UserDefinedKeys::Marker);
}

QString metaKeyOf(const QString& key)
{
    if (isUserDefined(key) && key.startsWith(QLatin1String("df")))
        return key.mid(2);
    return key;
}

CBEditLookupMetadata resolve(const CBApplicationDelegate& registry, const QString& key)
{
    if (key.isEmpty())
        return CBEditLookupMetadataNull;
    // The metadata-key lookup falls back to the display name (and to a user-defined MetaKey)
    // itself when no fixed row bears the key.
    return registry.editLookupItemMetadataForMetadataKey(key);
}

QString listName(const CBApplicationDelegate& registry, const QString& key)
{
    if (!isUserDefined(key)) {
        // A list may be asked for by its metadata key ("dfSeries"), which is no name to show.
        const CBEditLookupMetadata row = resolve(registry, key);
        return CBEditLookupMetadataIsNull(row) || row.displayName.isEmpty() ? key : row.displayName;
    }
    if (const auto source = registry.userDefinedFieldSource()) {
        if (const auto field = source->findByMetaKey(metaKeyOf(key)))
            return field->fieldName;
    }
    const CBEditLookupMetadata row = resolve(registry, key);
    return CBEditLookupMetadataIsNull(row) ? key : row.displayName;
}

ClassColumns columnsForClass(const QString& className)
{
    using namespace model;
    // Subclasses without columns of their own show their parent's.
    if (className == u"CBSeries")
        return {CBSeries::editLookupKeys(), CBSeries::editLookupColumns()};
    if (className == u"CBPublisher")
        return {CBPublisher::editLookupKeys(), CBPublisher::editLookupColumns()};
    if (className == u"CBLoaner")
        return {CBLoaner::editLookupKeys(), CBLoaner::editLookupColumns()};
    if (className == u"CBCharacterPerson")
        return {CBCharacterPerson::editLookupKeys(), CBCharacterPerson::editLookupColumns()};
    if (className == u"CBCreditPerson" || className == u"CBOwner" || className == u"CBPerson" ||
        className.contains(u"UserDefinedLookupItem"))
        return {CBPerson::editLookupKeys(), CBPerson::editLookupColumns()};
    return {CBLookupItem::editLookupKeys(), CBLookupItem::editLookupColumns()};
}

} // namespace cv::userfields::PickListKeys
