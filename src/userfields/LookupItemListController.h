#pragma once

#include "foundation/Scheduler.h"
#include "model/core/Value.h"
#include "registry/MetadataRows.h"
#include "userfields/PickListTableModel.h"
#include "userfields/StepProgress.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
} // namespace cv

namespace cv::document
{
class DocumentUndoStack;
struct PackageError;
class PreferenceStores;
class UserDefaults;
} // namespace cv::document

namespace cv::model
{
class CBItem;
class Context;
class Object;
} // namespace cv::model

namespace cv::userfields
{

// The rules of the pick-list manager "LookupItemList": the two tables of lists (favourites and
// the others), the value table of the shown list with its search, the edit panels (one undo
// group per panel edit), edit in list, delete and merge, and the pictures of the values. The
// window renders this state and forwards the user's actions; every question reaches the user
// through Alerts and every delay through the Scheduler.
//
// The hooks a product overrides (which items a value's change refreshes, what a deletion
// refreshes, where a dropped picture goes) answer nothing here; CBLookupItemListChild gives the
// comic product's answers.
class LookupItemListController : public QObject
{
    Q_OBJECT
public:
    struct Services {
        model::Context& context;
        document::DocumentUndoStack& undo;
        const CBApplicationDelegate& registry;
        document::UserDefaults& defaults;
        // The favourites live in the application preferences.
        document::PreferenceStores& preferences;
        Alerts& alerts;
        Scheduler& scheduler;
        // The database's image folder ("Images").
        QString imageFolder;
        // Writes the database (the window's OK, leaving edit in list).
        std::function<void()> saveDocument;
        // Tells the user that a save of the window's own failed (the reason in the error's
        // detail, then what stays unsaved); none: told through `alerts` on the spot.
        std::function<void(const document::PackageError&, const QString&)> tellSaveFailure = {};
    };

    explicit LookupItemListController(Services services, QObject* parent = nullptr);
    ~LookupItemListController() override;

    // --- Set by the opener before open() --------------------------------------------------------
    void setLoadCategory(const QString& key) { m_loadCategory = key; }
    void setLookupItemToEdit(model::CBItem* item) { m_lookupItemToEdit = item; }
    void setDisplayNameOfItemToEdit(const QString& name) { m_displayNameOfItemToEdit = name; }
    void setAllowLookupItemMerge(bool allow) { m_allowLookupItemMerge = allow; }
    bool allowLookupItemMerge() const { return m_allowLookupItemMerge; }

    // Fills both list tables and shows the first list; opens a panel on the value to edit.
    void open();
    // The window closes: items reload their texts, the widths, sort and favourites are stored.
    void close(const QList<int>& columnWidths);
    // OK of the window: saves the database (the window then closes).
    void mainOKButtonClicked();

    // --- The list tables ------------------------------------------------------------------------
    const QStringList& mainFields() const { return m_mainFields; }
    const QStringList& otherFields() const { return m_otherFields; }
    // The name a list table shows for a key.
    QString listName(const QString& key) const;
    // Moves the keys at `rows` of one table to the other (a drag between the tables).
    void moveLists(bool fromFavourites, const QList<int>& rows);
    // The list shown last ("kPreferencesLastOpenedEditLookup").
    QString lastList() const;
    void selectFieldFromKey(const QString& key);
    void reloadMainTableWithFolderKey(const QString& key);
    const QString& listLabel() const { return m_listLabel; }
    const QString& title() const { return m_title; }
    const QString& countText() const { return m_countText; }
    // The row of the shown list; the all-zero row when it resolves to none.
    CBEditLookupMetadata currentRow() const;

    // --- The value table ------------------------------------------------------------------------
    PickListTableModel& table() { return m_table; }
    const PickListTableModel& table() const { return m_table; }
    // The selected wrappers, in selection order. The window reports its selection here.
    void setSelection(std::vector<CBProxyLookupListItem*> selection);
    const std::vector<CBProxyLookupListItem*>& selection() const { return m_selection; }
    bool isEditEnabled() const { return m_selection.size() == 1; }
    // Every change of the search field: one search runs 0.1 s after the last change.
    void setCurrentSearchString(const QString& text);
    void filterResults(const QString& text);
    static QString settingsColumnKey(int column);
    // The width the user left a value-table column at ("lookuplistcolumn_%i"), if any.
    std::optional<int> storedColumnWidth(int column) const;

    // --- Panels ---------------------------------------------------------------------------------
    // The panel of an editor type ("lookupPanel", "comicSeriesPanel", ...); empty for none.
    QString panelForEditorType(int editorType) const;
    void addLookupItemClicked();
    void editLookupItemClicked();
    void doubleClickedRow(int row);
    void panelOKButtonClicked();
    void panelCancelButtonClicked();
    void panelNextButtonClicked();
    void panelPrevButtonClicked();
    void generateSortNameUpButtonClicked();
    void generateSortNameDownButtonClicked();
    void clearIDButtonClicked();
    // The address the Go buttons open ("URL" or "ImageUrl"); empty when there is none.
    QString goAddress(const QString& key) const;

    bool isPanelOpen() const { return !m_openPanel.isEmpty(); }
    const QString& openPanel() const { return m_openPanel; }
    bool isAdding() const { return m_adding; }
    bool nextPrevEnabled() const { return m_nextPrevEnabled; }
    CBProxyLookupListItem* currentSelectedItem() const { return m_currentSelectedItem; }
    // What the panel's controls read and write: the edited value through its wrapper.
    model::Value panelValue(const QString& key) const;
    void setPanelValue(const QString& key, const model::Value& value);
    // The Frequency choices of the series panel (read once per window).
    const QStringList& frequencyChoices();
    void setSeriesFrequency(const QString& displayName);

    // --- Context menu and edit in list ----------------------------------------------------------
    // Whether the context-menu command of that action is enabled.
    bool validateMenuItem(const QString& action) const;
    void tableMenuSelectUnused();
    void tableMenuGenerateDisplayNames();
    void tableMenuGenerateFromDisplayNames();
    void toggleEditListMode(bool on);
    bool editingListMode() const { return m_editingListMode; }
    // The columns edit in list opens for typing.
    static QStringList editableListTitles();

    // --- Delete and merge -----------------------------------------------------------------------
    void removeLookupItemClicked();
    bool isMergeEnabled() const;
    // The titles of the merge menus, one per selected value in selection order.
    QStringList mergeTitles() const;
    // The merge chosen from a menu: the selected value at `index` (selection order).
    void doMerge(int index);
    void doMergeToMostUsed();
    // Told how far a delete or merge has come, item by item and then storing them.
    void setProgress(StepProgress progress) { m_progress = std::move(progress); }

    // --- Pictures -------------------------------------------------------------------------------
    // A file name dropped on, or chosen for, the image-name field of `tag` (1 image, 2 template).
    void performDragDropOperation(const QString& path, int tag);
    void browseDidEnd(const std::optional<QString>& path, int tag);
    void clearField(int tag);
    // The series backdrop well.
    const QString& backdropPath() const { return m_backdropPath; }
    const QImage& backdropImage() const { return m_backdropImage; }
    const QString& backdropMessage() const { return m_backdropMessage; }
    const QString& backdropBottomLabel() const { return m_backdropBottomLabel; }
    void setComicSeriesBackdrop(const QString& path);
    void clearComicSeriesBackdrop();
    // A file dropped on a well (the backdrop's tag is 5), or picture data dropped or pasted.
    void didDroppedFile(const QString& path, int tag);
    void didDroppedData(const QImage& image, int tag);
    // The largest picture file a drop reads.
    static constexpr qint64 kMaxDroppedImageBytes = 50LL * 1024 * 1024;

signals:
    void listsChanged();
    void shownListChanged();
    // The selection was changed here (the window mirrors it).
    void selectionChangedHere();
    void panelOpened(const QString& panel);
    void panelClosed();
    // The panel's controls read the value again.
    void panelValuesChanged();
    void mergeControlsChanged();
    void backdropChanged();
    void editListModeChanged(bool on);

protected:
    // Product hooks.
    virtual std::vector<model::Object*> getAffectedItems(model::CBItem& value) const;
    virtual std::vector<model::Object*> prepareForRemoval(model::CBItem& value,
                                                          std::vector<model::Object*>& toDelete);
    virtual void removeSelectedObjectFromItem(model::CBItem& value, model::Object& item) {}
    virtual bool isItDuplicate(model::CBItem& value, const QString& entityName) const;
    // Whether the items getAffectedItems answers for `value` are all that show its name, so
    // that a delete or merge that reloads their texts leaves no other item's text stale.
    virtual bool coversAllUses(const model::CBItem& value) const { return false; }
    virtual void processDroppedImageData(const QImage& image, int tag);

    const Services& services() const { return m_services; }
    // The image folder a dropped picture goes to, as the settings say.
    QString droppedImageFolder() const;
    void loadComicSeriesBackdrop(const QString& stored);

private:
    struct Snapshot {
        model::Object* object = nullptr;
        std::vector<std::pair<QString, model::Value>> values;
    };

    void sortLists();
    void storeLastList(const QString& key);
    void restoreFieldSelection();
    void openOnGivenValues();
    void updateCount();
    void setMergeControls();
    void saveCurrentSortKey();
    void saveColumnSizes(const QList<int>& widths);
    QString currentMetaKey() const;

    // Panel edits.
    void openPanelWithCurrentSelection();
    void showPanel();
    void beginPanelUndo();
    void endPanelUndo(bool revert);
    bool commitChangesAndClose(bool endSheet);
    void stepSelection(int by);
    // The items that hold the value directly (the relationships through which items use it).
    model::ObjectList relatedCollectibles(model::CBItem& value) const;
    void markAffectedItemsDirty(model::CBItem& value);
    // Marks for the sync every item that uses the value: the affected items, the related
    // collectibles and the items reached through the list's collectible key paths.
    // Reports each affected item to `progress`, when given, and stops when the user asks.
    void markItemsUsingDirty(model::CBItem& value, const std::vector<model::Object*>& affected,
                             StepReporter* progress = nullptr);
    void updateCollectibleSearchStrings(model::CBItem& value);
    bool isDuplicateName(model::CBItem& value, const QString& name) const;
    void saveEditListChanges();
    void selectOnly(CBProxyLookupListItem* proxy);
    bool saveContext();

    // Delete and merge.
    void removeSelectedObjects();
    // Where a delete or merge may stop at the user's request.
    StepReporter::Stop stopWhere() const;
    // Undoes a delete or merge stopped before its save; `touched` read their values again.
    void takeBackStopped(const std::vector<model::CBItem*>& touched);
    void performMerge(model::CBItem& target);
    void mergeInto(model::CBItem& target);
    void removeMergedDuplicateRecords(model::CBItem& target, const CBEditLookupMetadata& row,
                                      std::vector<model::Object*>& toDelete);

    void setForSelection(const QString& key, const QString& value);
    void refreshBackdropFromSelection();

    Services m_services;
    PickListTableModel m_table;
    QStringList m_mainFields;
    QStringList m_otherFields;
    QString m_listLabel;
    QString m_title;
    QString m_countText;
    std::vector<CBProxyLookupListItem*> m_selection;
    ScheduledTask m_searchTimer;
    ScheduledTask m_openTimer;

    QString m_loadCategory;
    model::CBItem* m_lookupItemToEdit = nullptr;
    QString m_displayNameOfItemToEdit;
    bool m_allowLookupItemMerge = true;

    QString m_openPanel;
    CBProxyLookupListItem* m_currentSelectedItem = nullptr;
    CBProxyLookupListItem* m_insertedProxyItem = nullptr;
    bool m_adding = false;
    bool m_nextPrevEnabled = false;
    bool m_editingListMode = false;
    // A name may have changed in items this window did not reload: the window's close reloads
    // the texts of every item. A delete or merge that reloaded all its items leaves it clear.
    bool m_itemTextsStale = false;
    // Registration was on when the panel edit began: another flow's group is open (the edit
    // window opened the manager), so the panel keeps out of it and reverts from a snapshot.
    bool m_panelNested = false;
    bool m_panelUndoOpen = false;
    Snapshot m_snapshot;
    std::optional<QStringList> m_frequencyChoices;

    QString m_backdropPath;
    QImage m_backdropImage;
    QString m_backdropMessage;
    QString m_backdropBottomLabel;
    StepProgress m_progress;
};

} // namespace cv::userfields
