#pragma once

#include "model/core/InternedText.h"
#include "model/core/Object.h"
#include "model/core/Predicate.h"
#include "model/core/SortDescriptor.h"
#include "model/core/SparseText.h"
#include "model/entities/ItemDateTexts.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
class XmlNode;
} // namespace cv

namespace cv::model
{

class ItemUserDefinedValues;
class ModelEnvironment;
class ValuesFoundByName;

// The root of every stored object of the collection: the per-entity running number `UniqueID`,
// creation and find-or-create by name, duplication, the transient edit texts with their change
// recording, and the date and text helpers every item shares.
//
// The identity record ("ItemDelegate") is folded into the object's own row: "ItemDelegate.UniqueID"
// reads `UniqueID`. Numbering goes through the store the object's context belongs to, so each
// open database numbers on its own and a number is never given twice.
class CBItem : public Object
{
    CV_REFLECTABLE
public:
    // A find-or-create by several values: key path → value, matched in this order.
    using PropertyValues = std::vector<std::pair<QString, Value>>;

    // --- Creation (class operations) ---------------------------------------------------------
    // Inserts a new object of the entity and numbers it; nullptr for an unknown entity.
    static CBItem* newObjectWithEntityName(const QString& entityName, ObjectContext& context);
    // The same, naming it first when `displayName` is not null.
    static CBItem* newObjectWithEntityNameWithDisplayName(const QString& entityName,
                                                          const QString& displayName,
                                                          ObjectContext& context);
    // The object of the entity whose naming-record property equals `value` exactly (case and
    // accents count), else a new one so named, numbered and sorted. Nil inserts nothing and
    // answers nullptr; `didAdd` tells whether the object was inserted.
    static CBItem* objectWithEntityNameAndProperty(const QString& entityName,
                                                   const QString& propertyKey, const Value& value,
                                                   ObjectContext& context, bool* didAdd = nullptr);
    // Find-or-create by several values; nullptr for an empty list. A new object gets keys of one
    // part written straight into its stored value (no undo), keys of two parts through their
    // record's setter; longer keys are ignored.
    static CBItem* objectWithEntityNameWithPropertiesValuesDictionary(const QString& entityName,
                                                                      const PropertyValues& values,
                                                                      ObjectContext& context);
    // Find-or-create of a person read from an XML element by the query type's parsing rows.
    static CBItem* objectWithEntityNameFromXMLElement(const QString& entityName,
                                                      const XmlNode& element, int queryType,
                                                      ObjectContext& context,
                                                      const CBApplicationDelegate& metadata,
                                                      bool overrideExistingValues = false);
    // Always inserts a new object and loads it from the element.
    static CBItem* insertObjectWithEntityNameFromXMLElement(const QString& entityName,
                                                            const XmlNode& element, int queryType,
                                                            ObjectContext& context,
                                                            const CBApplicationDelegate& metadata,
                                                            bool overrideExistingValues = false);
    // True when more than one object of the entity bears the display name (the one being
    // renamed counts itself).
    static bool itemDoesExist(const QString& entityName, const QString& displayName,
                              ObjectContext& context);
    static bool udfItemDoesExist(const QString& displayName, const QString& metaKey,
                                 ObjectContext& context);
    // A copy of `source` in `context` with a new identity; subclasses copy their relationships.
    static CBItem* duplicate(const CBItem& source, ObjectContext& context);
    static SortDescriptors uniqueIDSort();

    // --- Identity -----------------------------------------------------------------------------
    // 0 until the object is numbered.
    qint64 uniqueID() const { return m_uniqueId; }
    void setUniqueID(qint64 uniqueID);
    // Gives the object the next number of its entity unless it has one. Throws when the store
    // cannot say which numbers were given (a guess could hand one out twice).
    virtual void autoSetUniqueID();

    void awakeFromInsert() override;
    void awakeFromFetch() override;
    // A changed section, credit, appearance, link, or a renamed pick-list value or person,
    // rebuilds the search texts of the items that show it.
    void willSave() override;

    // The item a related record belongs to, and the items a pick-list value is used by.
    virtual Object* collectible() const;
    virtual ObjectList collectibles() const;
    // The object the main window selects for a row of this object.
    virtual CBItem* mainParent() { return this; }
    // A credit's role, read and written without change report or undo.
    Value RoleID() const;
    void setRoleID(const Value& roleID);

    // Empty hooks; an edit proxy sends prepareForDelete to each related object it deletes.
    virtual void prepareForDelete() {}
    virtual void prepareForUpdate() {}
    virtual void prepareForInsert() {}

    // The object's element of the mobile export: "<name><id>n</id></name>".
    virtual QString toXML(const QString& elementName) const;
    // Stores the cover files an imported record named; nothing at this level.
    virtual void saveCovers() {}
    virtual QString defaultItemLargeIcon() const { return {}; }
    virtual QString defaultItemSmallIcon() const { return {}; }
    QString collectibleDefaultItemSmallIcon() const { return defaultItemSmallIcon(); }

    // --- Transient edit texts and change observation -------------------------------------------
    virtual void loadTransients() {}
    virtual void unloadTransients() {}
    void reloadTransients();
    // The transient keys whose changes an edit records; none at this level.
    virtual QStringList keyPathsNeedsObserving() const { return {}; }
    // Starts an edit: false (and nothing changes) when one is running already.
    virtual bool prepareItemForBeginEdit();
    // Ends it: false when none is running.
    virtual bool prepareItemForEndEdit();
    // The target of undo steps that set a value back.
    void changeKeyPath(const QString& keyPath, Reflectable& object, const Value& value);
    // Turns each changed transient text into the pick-list value of that name (found or created)
    // and links it, as the transient table of `metadata` says. An edit of many items passes the
    // values found so far (`found`), so that each text is looked up once for all of them.
    void processTransientChanges(const CBApplicationDelegate& metadata,
                                 ValuesFoundByName* found = nullptr);
    // The main outline's row: the small icon (or ""), the text the first list column shows for
    // the object, its collection status (or "" when it has none) and the object itself.
    // `firstColumn` is the identifier of the list's first column; empty when no list is shown.
    std::vector<Value> mainContent(const CBApplicationDelegate& metadata,
                                   const QString& firstColumn) const;
    // Orders by `Title` under the alphanumeric rule; objects without a title compare equal.
    int alphaNumericCompare(const CBItem& other) const;

    bool itemPrepared() const { return m_itemPrepared; }
    void setItemPrepared(bool prepared) { m_itemPrepared = prepared; }
    // The transient keys changed during the current edit, each once, in the order of first change.
    const QStringList& transientChanged() const { return m_transientChanged; }
    void setTransientChanged(const QStringList& keys) { m_transientChanged = keys; }
    bool shouldOverrideExistingValues() const { return m_shouldOverrideExistingValues; }
    void setShouldOverrideExistingValues(bool override)
    {
        m_shouldOverrideExistingValues = override;
    }
    const QString& currentCollectible() const { return m_currentCollectible; }
    void setCurrentCollectible(const QString& name) { m_currentCollectible = name; }
    // What an XML load in progress hands its parse operations besides the node: the field
    // tables (roles, person rows) and the query type being loaded. Set only for one load.
    struct XmlLoadState {
        const CBApplicationDelegate* metadata = nullptr;
        int queryType = -1;
    };
    const XmlLoadState& xmlLoadState() const { return m_xmlLoadState; }
    void setXmlLoadState(const XmlLoadState& state) { m_xmlLoadState = state; }

    // --- User-defined values ---------------------------------------------------------------------
    // The item's values, read from its stored text on first use.
    ItemUserDefinedValues& userDefinedValues() const;
    // The list a user-defined field must be on for this object to hold a value of it: 1 items.
    virtual int getTableViewType() const { return 1; }
    // The values element as stored (uncompressed); empty when there is none.
    virtual QString storedUserDefinedValuesText();
    // Writes the values into the stored text; the sections' first with `withSections`.
    virtual void setUDFXML(bool withSections = false);
    // Makes the next use of the values read the stored text again.
    virtual void loadFromUDFXML();
    // The values were just read from the stored text.
    virtual void didReadUserDefinedValues() {}
    // The sections whose values follow the item's through field changes; none at this level.
    virtual QList<CBItem*> userDefinedSections() const { return {}; }
    // The user-defined pseudo-keys; other unknown keys read nil and ignore writes.
    Value valueForUndefinedKey(QStringView key) const override;
    bool setValueForUndefinedKey(QStringView key, const Value& value) override;

    // --- Date texts and text helpers -----------------------------------------------------------
    Value getDateStringFromYear(const Value& year, const Value& month, const Value& day) const;
    QString stringFromDateYear(const Value& year, const Value& month, const Value& day) const;
    QString exportYMDToXMLString(const Value& year, const Value& month, const Value& day,
                                 const QString& dateFormat = {}) const;
    void exportDateToXMLStringYear(QString& xml, const Value& year, const Value& month,
                                   const Value& day, const QString& nodeName) const;
    void exportDateToXMLStringDate(QString& xml, const QDateTime& date,
                                   const QString& nodeName) const;
    QString exportDateToNimboraString(const Value& year, const Value& month,
                                      const Value& day) const;
    // The range check of the date validators; the error when the value is outside the limits.
    std::optional<ItemDateTexts::ValidationError>
    isNumber(const Value& value, const QString& fieldName, int lowerLimit, int upperLimit) const;
    QString decodeBPString(const QString& text) const;
    QString reverseBack(const QString& text) const;
    int getCurrentDateComponent(const QString& pattern) const;
    // The object's identity in the store as text ("cv-object://Comic/12").
    QString URIRepresentation() const;

protected:
    // What the object needs of the open document; nullptr without one.
    ModelEnvironment* environment() const;
    QLocale locale() const;
    // A setting of the open document (or user default); invalid without a document.
    QVariant userDefault(const QString& key) const;
    void didChange(const PropertyInfo& property, const Value& oldValue) override;
    void didChangeMembers(const PropertyInfo& property, Object* member, bool added) override;
    // The copy's own part of a duplicate, after the attributes are copied and before it is
    // numbered; items give it a running index and a new cloud identity here.
    virtual void didDuplicateFrom(const CBItem& source) {}
    // The values' list once something made it, else nullptr: a caller with nothing to give it
    // asks this rather than make one for each of a large collection's items.
    ItemUserDefinedValues* userDefinedValuesIfMade() const { return m_userDefinedValues.get(); }

    qint64 m_uniqueId = 0;

private:
    static CBItem* insertNamed(const QString& entityName, ObjectContext& context);
    static void finishCreation(CBItem& object, const QString& entityName, bool number);
    // The last object of the entity holding every term ("%K = %@" joined with AND), as a fetch
    // answers; from the context's match index when one is set and still knows the answer.
    static CBItem* lastMatch(ObjectContext& context, const QString& entityName,
                             const PropertyValues& terms);
    static void rememberMatch(ObjectContext& context, const QString& entityName,
                              const PropertyValues& terms, CBItem& made);
    // The pick-list value of the entity named `text`, found or made: from `found` when the edit
    // met the text before.
    CBItem* valueNamed(const QString& entityName, const Value& text, ValuesFoundByName* found);
    void applyParsingRows(const XmlNode& element, const QStringList& keys,
                          const CBApplicationDelegate& metadata);

    bool m_itemPrepared = false;
    bool m_shouldOverrideExistingValues = false;
    // A change since the last save shows in other items' search texts (SearchTextReaders).
    bool m_searchTextReadersChanged = false;
    QStringList m_transientChanged;
    SparseText m_currentCollectible;
    // Shared rather than unique so that the class stays usable where the list's type is unknown.
    mutable std::shared_ptr<ItemUserDefinedValues> m_userDefinedValues;
    XmlLoadState m_xmlLoadState;
};

// The entity names creation and find-or-create use.
namespace EntityNames
{
inline constexpr QLatin1StringView Item{"Item"};
inline constexpr QLatin1StringView Collectible{"Collectible"};
inline constexpr QLatin1StringView Comic{"Comic"};
inline constexpr QLatin1StringView Series{"Series"};
inline constexpr QLatin1StringView UserDefinedLookupItem{"UserDefinedLookupItem"};
} // namespace EntityNames

} // namespace cv::model
