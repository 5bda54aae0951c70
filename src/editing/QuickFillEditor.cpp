/*
 * Backs the quick-fill sheet with the user defaults: the getters read status, quantity, price and
 * date from there, and the setters write through store(), which signals a change. The store text
 * is the exception, held in a member until commit() saves it. awake() runs when the sheet opens
 * and fills in the starting values; commit() ends it by saving the store and emitting the two
 * closing signals.
 */
#include "editing/QuickFillEditor.h"

#include "document/UserDefaults.h"
#include "editing/NewItemDefaults.h"

#include <algorithm>

namespace cv
{

using namespace NewItemKeys;

namespace
{
QString key(const char* name)
{
    return QString::fromLatin1(name);
}
} // namespace

QuickFillEditor::QuickFillEditor(document::UserDefaults& defaults, StoreNames storeNames,
                                 FindOrCreateStore findOrCreateStore, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_storeNames(std::move(storeNames))
    , m_findOrCreateStore(std::move(findOrCreateStore))
{
}

void QuickFillEditor::awake(QDate today)
{
    const QString lastStore = m_defaults.stringValue(key(kQuickFillStore));
    if (!lastStore.isEmpty())
        m_storeText = lastStore;
    updateDate(today);
    // The status key stands for the whole first-use set: once it exists, quantity and the popup
    // flag are left alone too.
    if (!m_defaults.contains(key(kQuickFillCollectionStatus))) {
        store(kQuickFillCollectionStatus, qint64(kStatusInCollection));
        store(kQuickFillQuantity, qint64(1));
        store(kQuickFillHidePopup, false);
    }
    emit changed();
}

void QuickFillEditor::setStoreText(const QString& text)
{
    if (m_storeText == text)
        return;
    m_storeText = text;
    emit changed();
}

QStringList QuickFillEditor::storeNames() const
{
    return m_storeNames ? m_storeNames() : QStringList();
}

int QuickFillEditor::collectionStatus() const
{
    return m_defaults.intValue(key(kQuickFillCollectionStatus));
}

void QuickFillEditor::setCollectionStatus(int status)
{
    // A status outside the list of titles is ignored, while setQuantity() raises a negative number
    // to 0.
    if (status >= 0 && status < collectionStatusTitles().size())
        store(kQuickFillCollectionStatus, qint64(status));
}

int QuickFillEditor::quantity() const
{
    return m_defaults.intValue(key(kQuickFillQuantity));
}

void QuickFillEditor::setQuantity(int quantity)
{
    store(kQuickFillQuantity, qint64(std::max(quantity, 0)));
}

bool QuickFillEditor::hidePopup() const
{
    return m_defaults.boolValue(key(kQuickFillHidePopup));
}

void QuickFillEditor::setHidePopup(bool hide)
{
    store(kQuickFillHidePopup, hide);
}

std::optional<double> QuickFillEditor::purchasePrice() const
{
    const QVariant value = m_defaults.value(key(kQuickFillPurchasePrice));
    bool ok = false;
    const double price = value.toDouble(&ok);
    // Having no price differs from a price of 0: a missing value or one that is no number gives
    // nullopt.
    return value.isValid() && ok ? std::optional(price) : std::nullopt;
}

void QuickFillEditor::setPurchasePrice(std::optional<double> price)
{
    // No price is written as an invalid QVariant, the form purchasePrice() reads as nullopt.
    store(kQuickFillPurchasePrice, price ? QVariant(*price) : QVariant());
}

QDate QuickFillEditor::purchaseDate() const
{
    const auto part = [this](const char* name) {
        // "03" parses to 3. Text that is no number becomes 0, which QDate rejects, so the date
        // comes out invalid.
        return m_defaults.stringValue(key(name)).toInt();
    };
    return QDate(part(kQuickFillPurchaseYear), part(kQuickFillPurchaseMonth),
                 part(kQuickFillPurchaseDay));
}

void QuickFillEditor::updateDate(QDate date)
{
    if (!date.isValid())
        return;
    // 7 March 2024 is stored as "2024", "03" and "07".
    store(kQuickFillPurchaseYear, date.toString(QStringLiteral("yyyy")));
    store(kQuickFillPurchaseMonth, date.toString(QStringLiteral("MM")));
    store(kQuickFillPurchaseDay, date.toString(QStringLiteral("dd")));
}

void QuickFillEditor::commit()
{
    const QString name = m_storeText.trimmed();
    // A blank name would make a nameless store that every store list then shows.
    if (!name.isEmpty() && m_findOrCreateStore)
        m_findOrCreateStore(name);
    // The name is saved before the signals go out, so their receivers already find it in the
    // defaults.
    store(kQuickFillStore, name.isEmpty() ? QVariant() : QVariant(name));
    emit continueWithAdding();
    emit releaseQuickFillController();
}

void QuickFillEditor::store(const char* name, const QVariant& value)
{
    // An equal value is neither written nor announced, so a listener that sets the same value
    // again does not start a loop.
    if (m_defaults.userValue(key(name)) == value)
        return;
    m_defaults.setValue(key(name), value);
    emit changed();
}

} // namespace cv

#include "moc_QuickFillEditor.cpp"
