#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace cv
{

class CBApplicationDelegate;
namespace model
{
class CBCollectible;
}

// The settings that preset new items besides the field-default rows, and the quick-fill sheet's.
namespace NewItemKeys
{
inline constexpr char kSetPurchaseDate[] = "kFieldDefaultSetPurchaseDate";
inline constexpr char kSetViewingDate[] = "kFieldDefaultSetViewingDate";

inline constexpr char kQuickFillStore[] = "kPreferencesQuickFillStore";
inline constexpr char kQuickFillCollectionStatus[] = "kPreferencesQuickFillCollectionStatus";
inline constexpr char kQuickFillQuantity[] = "kPreferencesQuickFillQuantity";
inline constexpr char kQuickFillHidePopup[] = "kPreferencesQuickFillHidePopup";
inline constexpr char kQuickFillPurchasePrice[] = "kPreferencesQuickFillPurchasePrice";
inline constexpr char kQuickFillPurchaseYear[] = "kPreferencesQuickFillPurchaseYear";
inline constexpr char kQuickFillPurchaseMonth[] = "kPreferencesQuickFillPurchaseMonth";
inline constexpr char kQuickFillPurchaseDay[] = "kPreferencesQuickFillPurchaseDay";
} // namespace NewItemKeys

// The collection statuses by number, 0 to 4, as the user reads them.
QStringList collectionStatusTitles();
inline constexpr int kStatusWanted = 1;
inline constexpr int kStatusInCollection = 2;

// Reads one setting by key; an invalid QVariant when it is not set. ModelEnvironment::userDefault
// and UserDefaults::value both fit.
using SettingReader = std::function<QVariant(const QString& key)>;

// What a new comic receives after the field-default rows: today's purchase and read dates when
// switched on, then the quick-fill values unless the sheet is switched off.
struct NewItemPresets {
    bool purchaseDateToday = false;
    bool readDateToday = false;
    QString store; // empty: no store
    std::optional<int> collectionStatus;
    QString purchaseYear; // each empty: left alone
    QString purchaseMonth;
    QString purchaseDay;
    std::optional<int> quantity;
    std::optional<double> purchasePrice;
};

// The presets the settings call for. A blank store gives none; a wanted status (1) gives no
// purchase date, an item not bought yet has none.
NewItemPresets newItemPresets(const SettingReader& setting);

// Fills a new item: the field-default rows (CBCollectible::setFieldDefaults), then the presets.
// The one call the code that creates items makes; a store is found or made in the item's context.
void applyNewItemDefaults(model::CBCollectible& item, const CBApplicationDelegate& registry,
                          const SettingReader& setting);
void applyNewItemPresets(model::CBCollectible& item, const NewItemPresets& presets);

} // namespace cv
