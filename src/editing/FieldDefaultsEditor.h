#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace cv
{

class CBApplicationDelegate;
namespace document
{
class UserDefaults;
}

// One control of the field defaults window.
struct FieldDefaultField {
    enum class Kind {
        PickList,         // a text, the name of a pick-list value
        Count,            // a whole number, 0 for none
        Rating,           // 1 to 10, 0 for none
        Flag,             // on or off
        CollectionStatus, // a status number, or none
        TodaySwitch,      // set a date of new items to today
    };
    QString defaultsKey;
    QString label; // the user's label of the field
    Kind kind = Kind::PickList;
    QString lookupEntity; // pick lists only
};

// The field defaults window without its widgets: the fields new items may be preset with, and
// their values in the user defaults. Every change is stored at once; clearing a value removes
// the setting, so new items get none. New items take the values when they are created
// (applyNewItemDefaults).
class FieldDefaultsEditor : public QObject
{
    Q_OBJECT
public:
    // The names of an entity's pick-list values, in the order the user sees them.
    using PickListNames = std::function<QStringList(const QString& entity)>;

    // `registry` and `defaults` must outlive the editor.
    FieldDefaultsEditor(const CBApplicationDelegate& registry, document::UserDefaults& defaults,
                        PickListNames pickListNames, QObject* parent = nullptr);

    // The fields the registry has default rows for, in the window's order, labelled with the
    // user's field names; the two today switches last.
    const QList<FieldDefaultField>& fields() const { return m_fields; }

    // The stored value: a text for pick lists, a number, a flag; invalid when none is stored.
    QVariant value(const QString& defaultsKey) const;
    QString text(const QString& defaultsKey) const;
    int number(const QString& defaultsKey) const; // 0 without a value
    bool flag(const QString& defaultsKey) const;
    // The collection status, -1 for none.
    int collectionStatus() const;

    // Stores the trimmed text; blank removes the default.
    void setText(const QString& defaultsKey, const QString& text);
    // Stores the number; 0 (or below) removes the default.
    void setNumber(const QString& defaultsKey, int number);
    // Stores true; off removes the default.
    void setFlag(const QString& defaultsKey, bool on);
    // A status 0 to 4; anything else removes the default.
    void setCollectionStatus(int status);

    // The choices of a pick-list field.
    QStringList pickListValues(const QString& entity) const;

    // Writes the settings to disk; called when the window closes. False when they cannot be
    // written (they still apply for this run).
    bool synchronize();

signals:
    void valueChanged(const QString& defaultsKey);

private:
    void store(const QString& defaultsKey, const QVariant& value);

    document::UserDefaults& m_defaults;
    PickListNames m_pickListNames;
    QList<FieldDefaultField> m_fields;
};

} // namespace cv
