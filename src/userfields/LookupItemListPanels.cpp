// The edit panels of the pick-list manager: adding and editing one value at a time, each panel
// edit one undo group, the duplicate test on OK, the items a change refreshes, the context menu
// and edit in list.

#include "userfields/LookupItemListController.h"

#include "document/DocumentUndoStack.h"
#include "document/PackageError.h"
#include "document/SaveFailures.h"
#include "foundation/Alerts.h"
#include "foundation/CBDebugger.h"
#include "model/core/ClassInfo.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBProxyLookupProtocol.h"
#include "model/entities/CBSeries.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"
#include "registry/UserDefinedFieldDefinition.h"
#include "userfields/PickListKeys.h"

#include <QSet>

namespace cv::userfields
{
namespace
{

// The relationships through which items use a value.
const QStringList kItemRelationships = {QStringLiteral("Collectibles"),
                                        QStringLiteral("BaseBookCollectibles"),
                                        QStringLiteral("Comics")};

// Asked before a key is read or written, because the classes of values differ: not each one has
// Frequency, TavID or all of the item relationships.
bool hasKey(const model::Object& object, const QString& key)
{
    return object.propertyNamed(key) != nullptr;
}

} // namespace

QString LookupItemListController::panelForEditorType(int editorType) const
{
    return m_services.registry.editLookupItemPanelKeyPathForEditorType(editorType);
}

// --- Undo -----------------------------------------------------------------------------------

void LookupItemListController::beginPanelUndo()
{
    // A second call must not get past this point. In the nested case registration is already off
    // by then, so the flow would be taken for a plain one and the snapshot would be lost.
    if (m_panelUndoOpen)
        return;
    m_panelUndoOpen = true;
    // Read before either branch switches registration, since endPanelUndo relies on it to put back
    // the state found here: on when nested, off otherwise.
    m_panelNested = m_services.undo.isRegistrationEnabled();
    m_snapshot = {};
    if (m_panelNested) {
        // Another flow (the edit window) has its group open: what the panel commits and saves
        // must not join that group, or its Cancel would take a saved change back. The panel
        // then reverts from a copy of the value's stored values.
        m_services.undo.setRegistrationEnabled(false);
        // A value being added needs no copy: reverting it means deleting it, which Cancel and the
        // duplicate branch do themselves. For this test m_adding and m_currentSelectedItem must be
        // set before the call.
        if (m_currentSelectedItem && !m_adding) {
            model::Object& object = m_currentSelectedItem->item();
            m_snapshot.object = &object;
            for (const model::PropertyInfo* property : object.classInfo().properties()) {
                // Attributes and to-one relationships are copied. To-many relationships are not,
                // so a nested revert leaves them as they are.
                if (property->kind == model::PropertyKind::Attribute ||
                    property->kind == model::PropertyKind::ToOne)
                    m_snapshot.values.emplace_back(property->name, object.value(*property));
            }
        }
        return;
    }
    m_services.undo.setRegistrationEnabled(true);
    CV_DEBUG(QStringLiteral("BEGIN UNDO GROUPING"));
    m_services.undo.beginGroup();
}

// Closes the edit begun by beginPanelUndo, keeping or reverting its changes. Without an open edit
// it does nothing, so an extra call cannot touch another flow's undo group.
void LookupItemListController::endPanelUndo(bool revert)
{
    if (!m_panelUndoOpen)
        return;
    m_panelUndoOpen = false;
    if (m_panelNested) {
        // The old values are written back while registration is still off, so the restoring itself
        // does not enter the outer flow's group.
        if (revert && m_snapshot.object) {
            for (const auto& [name, value] : m_snapshot.values) {
                if (const model::PropertyInfo* property = m_snapshot.object->propertyNamed(name))
                    m_snapshot.object->setValue(*property, value);
            }
        }
        m_snapshot = {};
        m_services.undo.setRegistrationEnabled(true);
        return;
    }
    // The group has to be closed before it can be undone as the last one. Keeping the edit drops
    // the recorded actions instead, so an accepted panel cannot be undone later. Registration goes
    // off last.
    m_services.undo.endGroup();
    if (revert)
        m_services.undo.undoLastGroup();
    else
        m_services.undo.removeAllActions();
    m_services.undo.setRegistrationEnabled(false);
}

// --- Opening --------------------------------------------------------------------------------

void LookupItemListController::showPanel()
{
    // Callers have already checked that the editor type has a panel. That matters because a
    // non-empty m_openPanel is what counts as an open panel.
    const CBEditLookupMetadata row = currentRow();
    m_openPanel = panelForEditorType(row.editorType);
    if (m_openPanel == u"comicSeriesPanel" && m_currentSelectedItem)
        loadComicSeriesBackdrop(m_currentSelectedItem->item().valueForKey(u"Backdrop").toString());
    emit panelOpened(m_openPanel);
    emit panelValuesChanged();
}

void LookupItemListController::addLookupItemClicked()
{
    const CBEditLookupMetadata row = currentRow();
    // An add is refused when the shown list resolves to no row, when its type has no panel, while
    // a panel is open, and during edit in list.
    if (CBEditLookupMetadataIsNull(row) || panelForEditorType(row.editorType).isEmpty() ||
        isPanelOpen() || m_editingListMode)
        return;
    // These fields are set before beginPanelUndo, which reads them to decide on a snapshot. The
    // undo group in turn opens before the object is created, so that undoing it also takes the
    // insertion back.
    m_adding = true;
    m_nextPrevEnabled = false;
    m_currentSelectedItem = nullptr;
    beginPanelUndo();
    model::CBItem* value =
        model::CBItem::newObjectWithEntityName(row.entityName, m_services.context);
    // The edit has already begun, so it must be ended here too, or the next panel would find it
    // still open and get no group of its own.
    if (!value) {
        endPanelUndo(true);
        m_adding = false;
        return;
    }
    // User-defined lists are told apart by FieldMetaKey. Without it the duplicate test would not
    // find the new value among those of its list.
    if (PickListKeys::isUserDefined(lastList()))
        value->setValueForKey(u"FieldMetaKey", model::Value(currentMetaKey()));
    value->prepareItemForBeginEdit();
    const PickListKeys::ClassColumns columns = PickListKeys::columnsForClass(row.className);
    CBProxyLookupListItem* proxy =
        m_table.add(std::make_unique<CBProxyLookupListItem>(*value, columns.keys));
    // Remembered so that Cancel or a duplicate name can take exactly this row out again. It is set
    // only between adding the value and the end of that edit.
    m_insertedProxyItem = proxy;
    selectOnly(proxy);
    m_currentSelectedItem = proxy;
    CV_DEBUG(QStringLiteral("NEW ITEM SET"));
    updateCount();
    showPanel();
}

void LookupItemListController::editLookupItemClicked()
{
    if (m_selection.size() == 1)
        openPanelWithCurrentSelection();
}

void LookupItemListController::doubleClickedRow(int row)
{
    // The row only confirms that the click hit a value and not the empty space below; the panel
    // itself opens on the selection.
    if (row >= 0 && m_table.proxyAt(row) && m_selection.size() == 1)
        openPanelWithCurrentSelection();
}

void LookupItemListController::openPanelWithCurrentSelection()
{
    if (m_editingListMode || m_selection.empty() || isPanelOpen())
        return;
    const CBEditLookupMetadata row = currentRow();
    if (CBEditLookupMetadataIsNull(row) || panelForEditorType(row.editorType).isEmpty())
        return;
    m_currentSelectedItem = m_selection.back();
    model::CBItem& value = m_currentSelectedItem->item();
    // The preparation and the sort name update run before beginPanelUndo, so their results belong
    // to the state that Cancel returns to.
    value.prepareItemForBeginEdit();
    if (auto* naming = dynamic_cast<model::CBProxyLookupProtocol*>(&value))
        naming->updateSortName();
    m_adding = false;
    m_nextPrevEnabled = true;
    beginPanelUndo();
    showPanel();
}

// --- The panel's values -----------------------------------------------------------------------

model::Value LookupItemListController::panelValue(const QString& key) const
{
    return m_currentSelectedItem ? m_currentSelectedItem->valueForKey(key) : model::Value();
}

void LookupItemListController::setPanelValue(const QString& key, const model::Value& value)
{
    if (!m_currentSelectedItem)
        return;
    // An unchanged value is neither written nor signalled. A control that reports its own
    // refilling after panelValuesChanged therefore stops here instead of going round again, and
    // the item texts are not marked stale for nothing.
    if (m_currentSelectedItem->valueForKey(key) == value)
        return;
    m_currentSelectedItem->setValueForKey(key, value);
    m_itemTextsStale = true;
    emit panelValuesChanged();
}

const QStringList& LookupItemListController::frequencyChoices()
{
    // The optional tells "not read yet" from "read and found empty", so a database without
    // frequencies is not fetched again on each call.
    if (!m_frequencyChoices) {
        model::FetchRequest request;
        request.entityName = QStringLiteral("Frequency");
        QStringList names;
        for (model::Object* object : m_services.context.fetch(request).objects)
            names.append(object->valueForKey(u"DisplayName").toString());
        m_frequencyChoices = names;
    }
    return *m_frequencyChoices;
}

void LookupItemListController::setSeriesFrequency(const QString& displayName)
{
    if (!m_currentSelectedItem)
        return;
    model::CBItem& series = m_currentSelectedItem->item();
    if (!hasKey(series, QStringLiteral("Frequency")))
        return;
    model::Object* frequency = nullptr;
    // Blank text clears the relationship. Other text is looked up without its outer spaces, so "
    // Monthly " asks for "Monthly".
    if (!displayName.trimmed().isEmpty()) {
        frequency = model::CBItem::objectWithEntityNameAndProperty(
            QStringLiteral("Frequency"), QStringLiteral("DisplayName"), displayName.trimmed(),
            m_services.context);
    }
    series.setValueForKey(u"Frequency", model::Value(frequency));
    m_itemTextsStale = true;
    emit panelValuesChanged();
}

void LookupItemListController::generateSortNameUpButtonClicked()
{
    CV_DEBUG(QStringLiteral("Generate sort name up"));
    if (!m_currentSelectedItem)
        return;
    // Up builds the display name from the separate fields, and Down does the reverse. A value
    // whose class does not implement the naming protocol is left unchanged.
    if (auto* naming = dynamic_cast<model::CBProxyLookupProtocol*>(&m_currentSelectedItem->item()))
        naming->generateDisplayNameFromFields();
    m_itemTextsStale = true;
    emit panelValuesChanged();
}

void LookupItemListController::generateSortNameDownButtonClicked()
{
    CV_DEBUG(QStringLiteral("Generate sort name down"));
    if (!m_currentSelectedItem)
        return;
    if (auto* naming = dynamic_cast<model::CBProxyLookupProtocol*>(&m_currentSelectedItem->item()))
        naming->generateFieldsFromDisplayName();
    m_itemTextsStale = true;
    emit panelValuesChanged();
}

void LookupItemListController::clearIDButtonClicked()
{
    if (!m_currentSelectedItem)
        return;
    model::CBItem& value = m_currentSelectedItem->item();
    // Either a setter or a property named TavID is enough; a value with neither is left alone, and
    // the ID of the others becomes 0.
    if (!value.respondsTo(u"setTavID:") && !hasKey(value, QStringLiteral("TavID"))) {
        CV_DEBUG(QStringLiteral("Error, item does not respond to setTavID selector!"));
        return;
    }
    value.setValueForKey(u"TavID", model::Value(0));
    m_itemTextsStale = true;
    emit panelValuesChanged();
}

QString LookupItemListController::goAddress(const QString& key) const
{
    // The key is checked first because not each kind of value has an address of that name; an
    // empty answer means there is nothing to open.
    if (!m_currentSelectedItem || !hasKey(m_currentSelectedItem->item(), key))
        return {};
    return m_currentSelectedItem->item().valueForKey(key).toString().trimmed();
}

// --- Ending a panel edit ----------------------------------------------------------------------

std::vector<model::Object*> LookupItemListController::getAffectedItems(model::CBItem&) const
{
    // With no override, markAffectedItemsDirty has nothing to go through.
    return {};
}

bool LookupItemListController::isItDuplicate(model::CBItem&, const QString&) const
{
    // Lets the count of equal names in isDuplicateName decide alone; an override can still let
    // such a name pass.
    return true;
}

void LookupItemListController::markAffectedItemsDirty(model::CBItem& value)
{
    for (model::Object* object : getAffectedItems(value)) {
        auto* item = dynamic_cast<model::CBItem*>(object);
        auto* collectible = dynamic_cast<model::CBCollectible*>(object);
        if (!item || !collectible)
            continue;
        // The transients are dropped before they are loaded again, so that they are built afresh
        // from the changed value. The value's own changes must therefore be processed before this
        // runs.
        item->unloadTransients();
        collectible->setDirty(true);
        item->loadTransients();
    }
}

model::ObjectList LookupItemListController::relatedCollectibles(model::CBItem& value) const
{
    model::ObjectList related;
    for (const QString& key : kItemRelationships) {
        // Relationships that the value's class lacks are skipped. The lists are simply joined, so
        // an item held through two relationships appears twice.
        if (hasKey(value, key))
            related.append(value.valueForKey(key).toObjects());
    }
    return related;
}

void LookupItemListController::updateCollectibleSearchStrings(model::CBItem& value)
{
    // Several key paths can lead to the same item; the set makes sure its search field is rebuilt
    // once.
    QSet<model::CBCollectible*> done;
    for (const QString& keyPath : currentRow().getCollectibleKeyPath) {
        const model::Value reached = value.valueForKeyPath(keyPath);
        // A key path may end in a list of values or in a single one. The single value is wrapped
        // in a list so that one loop serves both.
        for (const model::Value& member : reached.type() == model::Value::Type::Values
                                              ? reached.toValueList()
                                              : model::ValueList{reached}) {
            for (model::Reflectable* object : member.toObjects()) {
                auto* collectible = dynamic_cast<model::CBCollectible*>(object);
                if (collectible && !done.contains(collectible)) {
                    done.insert(collectible);
                    collectible->updateSearchField();
                }
            }
        }
    }
}

bool LookupItemListController::isDuplicateName(model::CBItem& value, const QString& name) const
{
    // Values without a name never count as duplicates of each other.
    if (name.isEmpty())
        return false;
    const CBEditLookupMetadata row = currentRow();
    model::FetchRequest request;
    // A user-defined list is searched by the shared lookup entity and narrowed by its
    // FieldMetaKey, so the same name in another user-defined list does not count. Other lists are
    // searched by their own entity.
    if (PickListKeys::isUserDefined(lastList())) {
        request.entityName = QString(UserDefinedKeys::LookupEntity);
        request.predicate =
            model::Predicate::parse(u"DisplayName == %@ AND FieldMetaKey = %@",
                                    {model::Value(name), model::Value(currentMetaKey())});
    } else {
        request.entityName = row.entityName;
        request.predicate = model::Predicate::parse(u"DisplayName == %@", {model::Value(name)});
    }
    qsizetype matches = 0;
    for (model::Object* object : m_services.context.fetch(request).objects) {
        // Deleted objects are passed over, so a name that was just freed can be used again.
        if (!object->isDeleted())
            ++matches;
    }
    // The edited value is itself among the matches, so one match is normal. Adding "Horror" when
    // it already exists gives two, and only then is isItDuplicate asked.
    return matches > 1 && isItDuplicate(value, request.entityName);
}

// Answers whether the context was saved. A failure is told to the user here, through the window's
// own callback if there is one and otherwise through the alerts, so callers need no message of
// their own.
bool LookupItemListController::saveContext()
{
    QString error;
    if (m_services.context.save(&error))
        return true;
    CV_DEBUG(QStringLiteral("Save error: %1").arg(error));
    const document::PackageError failure{
        QStringLiteral("The change to the pick list could not be saved."),
        QStringLiteral("Check that the disk is available and the database may be written."),
        error};
    const QString unsaved = QStringLiteral("The change to the pick list is not saved yet.");
    if (m_services.tellSaveFailure)
        m_services.tellSaveFailure(failure, unsaved);
    else
        document::SaveFailures::tell(m_services.alerts, failure, unsaved);
    return false;
}

// Finishes the edit for OK and for Next and Previous. With endSheet false the panel stays open for
// the next value, unless the name is a duplicate. It answers true only when the edit was kept,
// which stepSelection needs before it moves on.
bool LookupItemListController::commitChangesAndClose(bool endSheet)
{
    // The selection takes precedence over the value the panel was opened on.
    if (!m_selection.empty())
        m_currentSelectedItem = m_selection.back();
    if (!m_currentSelectedItem)
        return false;
    CBProxyLookupListItem* proxy = m_currentSelectedItem;
    model::CBItem& value = proxy->item();
    const QString name = proxy->valueForKey(QStringLiteral("DisplayName")).toString();
    m_itemTextsStale = true;

    // The transient edits are turned into stored values first, so the items marked below are
    // rebuilt from the final state.
    value.processTransientChanges(m_services.registry);
    value.prepareItemForEndEdit();
    markAffectedItemsDirty(value);
    // The affected items were handled by the call before, so an empty list is passed and only the
    // remaining users of the value are left to mark.
    markItemsUsingDirty(value, {});
    const bool wasAdding = m_adding;
    // Cleared whatever the outcome: once the value is kept, a later Cancel must not find it here
    // and remove it.
    CBProxyLookupListItem* inserted = std::exchange(m_insertedProxyItem, nullptr);

    // The test runs while the undo edit is still open, because a duplicate can be reverted only
    // until endPanelUndo has kept the changes.
    const bool duplicate = isDuplicateName(value, name);
    if (!duplicate) {
        endPanelUndo(false);
        if (endSheet)
            m_openPanel.clear();
    } else {
        if (wasAdding && inserted) {
            // The new value goes as if never added: it has no items yet.
            m_table.remove({inserted});
            // The table owned the wrapper just removed, so the selection and the current item must
            // not go on pointing to it.
            m_selection.clear();
            // In a nested edit no undo group holds the insertion, and so the object is deleted
            // here. Otherwise undoing the group removes it.
            if (m_panelNested)
                m_services.context.deleteObject(value);
            m_currentSelectedItem = nullptr;
        }
        // An existing value returns to its state before the panel opened, and stays.
        endPanelUndo(true);
        // A duplicate closes the panel even when the user was only stepping to the next value, and
        // it does so before the question appears.
        m_openPanel.clear();
        m_adding = false;
        emit panelClosed();
        AlertQuestion question;
        question.style = AlertStyle::Warning;
        question.title = QStringLiteral("Duplicate lookup item");
        question.message = QStringLiteral("%1 is already in the list.").arg(name);
        question.buttons = {QStringLiteral("OK")};
        m_services.alerts.ask(question);
    }
    updateCount();
    saveContext();
    // After a duplicate a newly added value has been taken back, so it must not be followed to its
    // items.
    if (!duplicate)
        updateCollectibleSearchStrings(value);
    if (endSheet || duplicate) {
        m_adding = false;
        // The duplicate branch has already announced the closing; this condition keeps the signal
        // from being sent twice.
        if (m_openPanel.isEmpty() && !duplicate)
            emit panelClosed();
    }
    emit selectionChangedHere();
    return !duplicate;
}

void LookupItemListController::panelOKButtonClicked()
{
    if (!isPanelOpen())
        return;
    commitChangesAndClose(true);
    // The name may have changed, so the rows are put in order again once the edit has ended.
    m_table.rearrange();
    emit selectionChangedHere();
}

void LookupItemListController::panelCancelButtonClicked()
{
    if (!isPanelOpen())
        return;
    if (m_adding && m_insertedProxyItem) {
        CBProxyLookupListItem* inserted = std::exchange(m_insertedProxyItem, nullptr);
        // The value is taken from the wrapper before the table removes that wrapper; a nested edit
        // still needs it for the deletion.
        model::CBItem& value = inserted->item();
        m_table.remove({inserted});
        m_selection.clear();
        if (m_panelNested)
            m_services.context.deleteObject(value);
        m_currentSelectedItem = nullptr;
    }
    // Undoing the group takes every change of the panel back, the insertion of a new value too.
    endPanelUndo(true);
    m_adding = false;
    m_openPanel.clear();
    updateCount();
    emit panelClosed();
    emit selectionChangedHere();
}

void LookupItemListController::stepSelection(int by)
{
    if (!isPanelOpen() || !m_nextPrevEnabled || m_adding)
        return;
    CBProxyLookupListItem* current =
        m_selection.empty() ? m_currentSelectedItem : m_selection.back();
    // The position is taken before the commit and serves as the starting point for the step.
    const int row = m_table.rowOf(current);
    // A refused commit has closed the panel or found no value, so there is nothing to step from.
    if (!commitChangesAndClose(false))
        return;
    const int count = m_table.rowCount();
    const int next = row + by;
    // On the last of five rows, 4 + 1 gives 5, which is past the end, and the same value stays. A
    // value not in the table has a row below zero; without that test, -1 + 1 would jump to the
    // first row.
    if (next < 0 || next >= count || row < 0) {
        // Nothing further: the panel shows the same value in a new panel edit.
        selectOnly(current);
    } else {
        selectOnly(m_table.proxyAt(next));
    }
    // Set before beginPanelUndo, which copies this value when the edit is nested. The commit ended
    // the previous edit, so each step gets its own, and Cancel reverts only the value now shown.
    m_currentSelectedItem = m_selection.empty() ? nullptr : m_selection.back();
    beginPanelUndo();
    if (m_openPanel == u"comicSeriesPanel" && m_currentSelectedItem)
        loadComicSeriesBackdrop(m_currentSelectedItem->item().valueForKey(u"Backdrop").toString());
    emit panelValuesChanged();
}

void LookupItemListController::panelNextButtonClicked()
{
    stepSelection(1);
}

void LookupItemListController::panelPrevButtonClicked()
{
    stepSelection(-1);
}

// --- Context menu -----------------------------------------------------------------------------

bool LookupItemListController::validateMenuItem(const QString& action) const
{
    const auto selected = m_selection.size();
    if (action == u"tableMenuEditItem:")
        return selected == 1;
    if (action == u"tableMenuRemoveItems:" || action == u"tableMenuGenerateDisplayNames:" ||
        action == u"tableMenuGenerateFromDisplayNames:")
        return selected >= 1;
    // A merge needs a target and at least one other value, and the opener can forbid it
    // altogether.
    if (action == u"doMergeToMostUsed:")
        return selected >= 2 && m_allowLookupItemMerge;
    // Actions not named above do not depend on the selection and stay enabled.
    return true;
}

void LookupItemListController::tableMenuSelectUnused()
{
    std::vector<CBProxyLookupListItem*> unused;
    for (CBProxyLookupListItem* proxy : m_table.arranged()) {
        if (proxy->valueForKey(QStringLiteral("used")).toInt() == 0)
            unused.push_back(proxy);
    }
    // When each value is in use, the present selection is kept instead of being emptied.
    if (unused.empty())
        return;
    m_selection = std::move(unused);
    // The merge choices depend on the selected values, so they are set again before the window is
    // told.
    setMergeControls();
    emit selectionChangedHere();
}

void LookupItemListController::tableMenuGenerateDisplayNames()
{
    // Values without the naming protocol are skipped. The new names are set in the objects only;
    // nothing here saves them.
    for (CBProxyLookupListItem* proxy : m_selection) {
        if (auto* naming = dynamic_cast<model::CBProxyLookupProtocol*>(&proxy->item()))
            naming->generateDisplayNameFromFields();
    }
    m_itemTextsStale = true;
    m_table.rearrange();
    emit selectionChangedHere();
}

void LookupItemListController::tableMenuGenerateFromDisplayNames()
{
    for (CBProxyLookupListItem* proxy : m_selection) {
        if (auto* naming = dynamic_cast<model::CBProxyLookupProtocol*>(&proxy->item()))
            naming->generateFieldsFromDisplayName();
    }
    m_itemTextsStale = true;
    m_table.rearrange();
    emit selectionChangedHere();
}

// --- Edit in list -----------------------------------------------------------------------------

QStringList LookupItemListController::editableListTitles()
{
    // The columns are matched by their titles, not by their keys, so a renamed heading has to be
    // renamed here as well.
    return {QStringLiteral("Display Name"), QStringLiteral("First Name"), QStringLiteral("Name"),
            QStringLiteral("Last Name"),    QStringLiteral("The"),        QStringLiteral("URL"),
            QStringLiteral("Title")};
}

void LookupItemListController::toggleEditListMode(bool on)
{
    // Switching on twice would connect the handler twice and mark the items two times for each
    // edit. While the mode is on, adding a value and opening a panel are refused.
    if (on == m_editingListMode)
        return;
    m_editingListMode = on;
    if (on) {
        m_table.setEditableTitles(editableListTitles());
        // A name changed in the list changes what its items show: they are marked for the sync
        // as a panel's OK marks them.
        connect(&m_table, &PickListTableModel::valueEditedInList, this,
                [this](CBProxyLookupListItem* proxy, const QString&) {
                    m_itemTextsStale = true;
                    markAffectedItemsDirty(proxy->item());
                    markItemsUsingDirty(proxy->item(), {});
                });
    } else {
        // The handler is disconnected and the columns are closed before saving, so no further
        // typing arrives during the save and the reordering of the rows.
        disconnect(&m_table, &PickListTableModel::valueEditedInList, this, nullptr);
        m_table.setEditableTitles({});
        saveEditListChanges();
    }
    emit editListModeChanged(on);
}

void LookupItemListController::saveEditListChanges()
{
    QString error;
    if (!m_services.context.save(&error)) {
        CV_DEBUG(QStringLiteral("Save error: %1").arg(error));
        CV_DEBUG(QStringLiteral("Unresolved error %1, %2").arg(error, error));
    }
    // The context comes first because its changes have to be stored before the database is
    // written. The callback is optional.
    if (m_services.saveDocument)
        m_services.saveDocument();
    m_table.rearrange();
    emit selectionChangedHere();
}

} // namespace cv::userfields
