/*
 * Turns settings into the starting values of a new item in two steps: newItemPresets reads them
 * through the SettingReader into a plain struct, and applyNewItemPresets writes that struct to the
 * item by key. An empty string or empty optional in between means that the field is not written.
 * applyNewItemDefaults sets the field defaults first, so the presets are written on top of them.
 */
#include "editing/NewItemDefaults.h"

#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"

namespace cv
{

using namespace model;

namespace
{

QString text(const SettingReader& setting, const char* key)
{
    const QVariant value = setting(QString::fromLatin1(key));
    return value.isValid() ? value.toString().trimmed() : QString();
}

// Blank and unparsable settings both give nothing, which keeps them apart from a stored 0: as a
// status, 0 is a real choice.
std::optional<qint64> number(const SettingReader& setting, const char* key)
{
    const QVariant value = setting(QString::fromLatin1(key));
    if (!value.isValid() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 result = value.toLongLong(&ok);
    return ok ? std::optional(result) : std::nullopt;
}

} // namespace

// The position in the list is the status number, so kStatusWanted (1) and kStatusInCollection (2)
// must change along with the order.
QStringList collectionStatusTitles()
{
    return {QStringLiteral("Not In Collection"), QStringLiteral("Wanted"),
            QStringLiteral("In Collection"), QStringLiteral("For Sale"),
            QStringLiteral("On Order")};
}

NewItemPresets newItemPresets(const SettingReader& setting)
{
    using namespace NewItemKeys;
    NewItemPresets presets;
    presets.purchaseDateToday = setting(QString::fromLatin1(kSetPurchaseDate)).toBool();
    presets.readDateToday = setting(QString::fromLatin1(kSetViewingDate)).toBool();
    // The two date switches are read before this test and so apply even when the sheet is hidden.
    if (setting(QString::fromLatin1(kQuickFillHidePopup)).toBool())
        return presets; // the sheet was not shown, so nothing it holds was chosen for this add
    presets.store = text(setting, kQuickFillStore);
    if (const auto status = number(setting, kQuickFillCollectionStatus))
        presets.collectionStatus = int(*status);
    // An unset status also compares unequal to kStatusWanted, so the date parts are read then too.
    if (presets.collectionStatus != kStatusWanted) {
        presets.purchaseYear = text(setting, kQuickFillPurchaseYear);
        presets.purchaseMonth = text(setting, kQuickFillPurchaseMonth);
        presets.purchaseDay = text(setting, kQuickFillPurchaseDay);
    }
    if (const auto quantity = number(setting, kQuickFillQuantity))
        presets.quantity = int(*quantity);
    const QVariant price = setting(QString::fromLatin1(kQuickFillPurchasePrice));
    bool ok = false;
    const double value = price.toDouble(&ok);
    if (price.isValid() && ok)
        presets.purchasePrice = value; // as typed: a float would turn 3.99 into 3.99000000953674
    return presets;
}

void applyNewItemDefaults(CBCollectible& item, const CBApplicationDelegate& registry,
                          const SettingReader& setting)
{
    item.setFieldDefaults(registry);
    applyNewItemPresets(item, newItemPresets(setting));
}

void applyNewItemPresets(CBCollectible& item, const NewItemPresets& presets)
{
    if (presets.purchaseDateToday)
        item.setCurrentDateToField(QStringLiteral("Purchase"));
    if (presets.readDateToday)
        item.setCurrentDateToField(QStringLiteral("Read"));
    // The lookup needs a context; without one the store name is not applied at all.
    if (!presets.store.isEmpty() && item.context()) {
        CBItem* store = CBItem::objectWithEntityNameAndProperty(
            QStringLiteral("Store"), QStringLiteral("DisplayName"), Value(presets.store),
            *item.context());
        if (store) {
            item.setValueForKey(u"Store", Value(static_cast<Reflectable*>(store)));
            item.setValueForKey(u"storeString", Value(presets.store));
        }
    }
    if (presets.collectionStatus)
        item.setValueForKey(u"CollectionStatus", Value(qint64(*presets.collectionStatus)));
    // Each part is written on its own and after today's date: a preset year alone writes neither
    // month nor day.
    const std::pair<const char16_t*, const QString*> dateParts[] = {
        {u"PurchaseDay", &presets.purchaseDay},
        {u"PurchaseMonth", &presets.purchaseMonth},
        {u"PurchaseYear", &presets.purchaseYear}};
    for (const auto& [key, value] : dateParts) {
        if (!value->isEmpty())
            item.setValueForKey(QStringView(key), Value(*value));
    }
    if (presets.quantity)
        item.setValueForKey(u"Quantity", Value(qint64(*presets.quantity)));
    if (presets.purchasePrice)
        item.setValueForKey(u"PurchasePrice", Value(*presets.purchasePrice));
}

} // namespace cv
