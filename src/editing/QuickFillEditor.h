#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace cv
{

namespace document
{
class UserDefaults;
}

// The quick-fill sheet without its widgets: what every item of one add receives (store,
// collection status, quantity, purchase price and date), kept in the user defaults so the sheet
// opens with the last choices. OK lets the add go on; any other end leaves the add undone.
class QuickFillEditor : public QObject
{
    Q_OBJECT
public:
    // The store names offered, in the user's sort order.
    using StoreNames = std::function<QStringList()>;
    // Finds the store value of that name, or makes it, so it is in the store list from then on.
    using FindOrCreateStore = std::function<void(const QString& name)>;

    // `defaults` must outlive the editor.
    QuickFillEditor(document::UserDefaults& defaults, StoreNames storeNames,
                    FindOrCreateStore findOrCreateStore, QObject* parent = nullptr);

    // Prepares the sheet as it opens: the last store, today's date as the purchase date, and on
    // first use status 2 (in collection), quantity 1 and the sheet shown.
    void awake(QDate today);

    QString storeText() const { return m_storeText; }
    void setStoreText(const QString& text);
    QStringList storeNames() const;

    int collectionStatus() const; // 0 to 4
    void setCollectionStatus(int status);
    int quantity() const;
    void setQuantity(int quantity);
    bool hidePopup() const;
    void setHidePopup(bool hide);
    std::optional<double> purchasePrice() const;
    void setPurchasePrice(std::optional<double> price);

    // The purchase date stored as "yyyy", "MM" and "dd" texts; invalid when they do not form one.
    QDate purchaseDate() const;
    void updateDate(QDate date);

    // OK: a store name that is not blank becomes a store value (a blank one makes none), the
    // name is kept for next time, then the add is told to go on and the sheet to end.
    void commit();

signals:
    void changed();
    void continueWithAdding();
    void releaseQuickFillController();

private:
    void store(const char* key, const QVariant& value);

    document::UserDefaults& m_defaults;
    StoreNames m_storeNames;
    FindOrCreateStore m_findOrCreateStore;
    QString m_storeText;
};

} // namespace cv
