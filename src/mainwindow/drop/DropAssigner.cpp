/*
 * Gives dragged list rows the value of the folder they are dropped on. beginDrag() keeps the rows
 * and a token, and drop() compares that token, checks the target and passes each row to
 * assignOne(). That method picks a user-defined, to-many or to-one change and, for the last two,
 * sends a selector built from the level's row. Saving and rebuilding follow once at the end. The
 * kept rows are plain pointers, so clearDrag() has to be called before their objects go away.
 */
#include "mainwindow/drop/DropAssigner.h"

#include "folders/CBFolder.h"
#include "model/core/Reflectable.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"

#include <QMimeData>
#include <QUuid>

namespace cv::mainwindow
{

using model::Reflectable;
using model::Value;

namespace
{

// The result is put into selector names, where a dotted path cannot stand: "Genre" is used as it
// is, while "A.B" is replaced by the row's entity name.
QString relationshipName(const CBFolderMetadata& row)
{
    return row.lookupItemsKeyPath.contains(u'.') ? row.entityName : row.lookupItemsKeyPath;
}

// The item's value of the folder's field; a section answers through the item it belongs to.
Value currentValue(Reflectable& item, const QString& path)
{
    Value current =
        path.contains(u'.') ? item.valueForKeyPath(path) : item.valueForKey(QStringView(path));
    if (!current.isNil())
        return current;
    auto* owned = dynamic_cast<model::CBItem*>(&item);
    model::CBItem* parent = owned ? owned->mainParent() : nullptr;
    // An item that is its own main parent has already answered nil, so asking it again is
    // pointless.
    if (!parent || parent == owned)
        return current;
    return path.contains(u'.') ? parent->valueForKeyPath(path) : parent->valueForKey(path);
}

// Sends a message only when the receiver answers it.
bool send(Reflectable& receiver, const QString& selector, const Value& argument)
{
    // A false here makes assignOne() count the item as skipped instead of sending a message it
    // cannot handle.
    if (!receiver.respondsTo(selector))
        return false;
    receiver.perform(QStringView(selector), {argument});
    return true;
}

} // namespace

DropAssigner::DropAssigner(DropServices services)
    : m_services(std::move(services))
{
}

std::unique_ptr<QMimeData> DropAssigner::beginDrag(std::vector<Reflectable*> rows)
{
    m_dragged.clear();
    for (Reflectable* row : rows) {
        // A folder row is replaced by the object it stands for; when it yields none, it drops out
        // of the drag.
        if (auto* folder = dynamic_cast<CBFolder*>(row))
            row = folder->folderItem().toObject();
        if (row)
            m_dragged.push_back(row);
    }
    // A new token for each drag makes the data of an earlier one stop matching.
    m_token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kMainViewMimeType), m_token.toLatin1());
    return data;
}

void DropAssigner::clearDrag()
{
    m_dragged.clear();
    m_token.clear();
}

bool DropAssigner::isOwnDrag(const QMimeData* data) const
{
    // The empty-token test matters after clearDrag(): without it, data with an empty payload would
    // equal the empty token and pass.
    if (!data || m_token.isEmpty() || !data->hasFormat(QString::fromLatin1(kMainViewMimeType)))
        return false;
    return data->data(QString::fromLatin1(kMainViewMimeType)) == m_token.toLatin1();
}

CBFolderMetadata DropAssigner::levelRow(const CBFolder& folder) const
{
    if (!folder.parentFolder())
        return {};
    // Levels count from 1 below the root while the structure counts from 0, so a level 2 folder
    // reads entry 1.
    const QString key = folder.folderStructure().value(folder.folderLevel() - 1);
    return m_services.folderRow ? m_services.folderRow(key) : folder.folderMetadata();
}

bool DropAssigner::acceptsTarget(const CBFolder* folder) const
{
    if (!folder || !folder->parentFolder() || folder->isFirstLetter())
        return false;
    const CBFolderMetadata row = levelRow(*folder);
    // The root's default row would fail here too, as would a key the registry does not know.
    // Without an entity and a path, no selector could be built.
    if (row.entityName.isEmpty() || row.lookupItemsKeyPath.isEmpty() ||
        !row.firstLetterObject.isEmpty())
        return false;
    // Nil is the "[None]" folder; any other value must be a stored object.
    const Value& value = folder->folderItem();
    return value.isNil() || value.isObject();
}

std::optional<DropAssigner::Result>
DropAssigner::drop(const QMimeData* data, const CBFolder& target, const CBFolder* source)
{
    if (!isOwnDrag(data) || !acceptsTarget(&target))
        return std::nullopt;
    Result result;
    // With three items of which one does not answer the selector, the result is two assigned and
    // one skipped; the failure does not stop the others.
    for (Reflectable* item : m_dragged) {
        if (assignOne(*item, target, source) == Outcome::Assigned)
            ++result.assigned;
        else
            ++result.skipped;
    }
    // When all items were skipped nothing is saved or rebuilt, and saved stays false. A failed
    // save still rebuilds, because the values in memory have already changed.
    if (result.assigned > 0) {
        result.saved = m_services.save ? m_services.save() : false;
        if (m_services.rebuild)
            m_services.rebuild();
    }
    return result;
}

DropAssigner::Outcome DropAssigner::assignOne(Reflectable& item, const CBFolder& target,
                                              const CBFolder* source) const
{
    const CBFolderMetadata mT = levelRow(target);
    const QString path = mT.lookupItemsKeyPath;
    const bool userDefined = path.contains(UserDefinedKeys::Marker);
    const Value current = currentValue(item, path);
    // An ordinary field needs a current value, since its kind decides below between adding and
    // setting. A user-defined field may be nil, so an item can receive its first value.
    if (current.isNil() && !userDefined)
        return Outcome::Skipped;

    // Null means the "[None]" folder here, as acceptsTarget() let through only nil or an object.
    Reflectable* value = target.folderItem().toObject();
    if (userDefined)
        return value ? assignUserDefined(item, *value) : clearUserDefined(item, path);

    const QString relT = relationshipName(mT);
    if (current.isCollection()) {
        // For "Genre" the default message is "addGenreObject:". It only adds: nothing in this
        // branch takes out the value of the source folder, so the item can belong to both.
        if (value) {
            const QString selector = mT.dropSelector.isEmpty()
                                         ? QStringLiteral("add%1Object:").arg(relT)
                                         : mT.dropSelector;
            return send(item, selector, Value(value)) ? Outcome::Assigned : Outcome::Skipped;
        }
        // The "[None]" folder of a to-many field: all the item's values go.
        return send(item, QStringLiteral("remove%1:").arg(relT), current) ? Outcome::Assigned
                                                                          : Outcome::Skipped;
    }
    // To-one fields replace their value, by default with "setGenre:" for a field "Genre"; a drop
    // selector in the row takes precedence.
    if (value) {
        const QString selector =
            mT.dropSelector.isEmpty() ? QStringLiteral("set%1:").arg(relT) : mT.dropSelector;
        return send(item, selector, Value(value)) ? Outcome::Assigned : Outcome::Skipped;
    }
    // The "[None]" folder of a to-one field. The source's own drop message clears a role.
    const CBFolderMetadata mS = source ? levelRow(*source) : CBFolderMetadata();
    if (!mS.dropSelector.isEmpty())
        return send(item, mS.dropSelector, Value()) ? Outcome::Assigned : Outcome::Skipped;
    return send(item, QStringLiteral("set%1:").arg(relT), Value()) ? Outcome::Assigned
                                                                   : Outcome::Skipped;
}

DropAssigner::Outcome DropAssigner::clearUserDefined(Reflectable& item, const QString& path) const
{
    auto* owned = dynamic_cast<model::CBCollectible*>(&item);
    if (!owned)
        return Outcome::Skipped;
    // The registry path carries the items prefix, but the values are stored under the bare meta
    // key.
    const QString metaKey = QString(path).remove(UserDefinedKeys::ItemsPrefix);
    // Both the pick-list links and the stored value have to go, or one would still name what the
    // other no longer holds. An item that had neither also counts as assigned.
    owned->userDefinedValues().removeAllUserLookupItemsForKey(metaKey);
    owned->userDefinedValues().removeUserDefinedValuesFromFieldList({metaKey});
    return Outcome::Assigned;
}

DropAssigner::Outcome DropAssigner::assignUserDefined(Reflectable& item, Reflectable& value) const
{
    // Pick-list values, persons and the like dragged as folder rows hold no values of the
    // collection's fields.
    auto* owned = dynamic_cast<model::CBCollectible*>(&item);
    auto* lookup = dynamic_cast<model::CBUserDefinedLookupItem*>(&value);
    if (!owned || !lookup || !m_services.findField)
        return Outcome::Skipped;
    // The definition supplies the field type, which decides between appending and replacing, and
    // is needed again to store the value.
    const std::optional<UserDefinedFieldDefinition> field =
        m_services.findField(lookup->FieldMetaKey());
    if (!field)
        return Outcome::Skipped;
    const QString name = lookup->valueForKey(u"DisplayName").toString();
    const model::CBUserDefinedValue* old =
        owned->userDefinedValues().getUserDefinedValueForMetaKey(field->metaKey);
    // Copied as text before the new value is stored, because the joined list below is built from
    // it.
    const QString oldText = old ? old->stringValue() : QString();
    const bool addsToList = field->fieldType == UserDefinedFieldType::CheckboxList;
    // The list would keep a value it holds twice, and show it twice.
    if (addsToList && old && old->getUserDefinedLookupItems().contains(lookup))
        return Outcome::Assigned;
    // A check-box list holding "Red;Blue" becomes "Red;Blue;Green" when "Green" is dropped; other
    // field types end up with just "Green".
    const QString text =
        (!oldText.isEmpty() && addsToList) ? QStringLiteral("%1;%2").arg(oldText, name) : name;
    owned->userDefinedValues().addUserDefinedValue(Value(text), *field);
    // The text above is only the value's wording; this records the item with the pick-list value
    // itself.
    lookup->addItemsObject(dynamic_cast<model::Object*>(&item));
    return Outcome::Assigned;
}

} // namespace cv::mainwindow
