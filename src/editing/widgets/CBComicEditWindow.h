#pragma once

#include "editing/ComicEditRules.h"
#include "editing/CoverWells.h"
#include "editing/StoryListEditor.h"
#include "editing/widgets/CBEditItemWindow.h"

#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>

class QCheckBox;
class QMimeData;
class QPushButton;
class QTableWidget;

namespace cv
{

class CBEditableTableView;
class CBImageView;
class CBLazyComboBox;
class CBLinkTable;
class CBPersonListEditor;
class CBPickListChecksView;
class PickListChecks;
class PersonTableModel;
class CBStoryPanel;
class ProxyRows;
class CBLinkPanel;
struct LinkPanelState;
class CBDropActionPopup;

namespace userfields
{
class CBUserDefinedTabController;
class CBUserDefinedTabView;
} // namespace userfields

namespace model
{
class CBComic;
class CBComicStory;
class CBProxyItem;
class NotificationCenter;
class Object;
class ObjectContext;
} // namespace model

// The comic edit window: the comic's fixed fields from the field table, the image wells, the
// stories of the comic with their panel, and the read, rating and sort-title conveniences.
class CBComicEditWindow : public CBEditItemWindow
{
    Q_OBJECT
public:
    struct Settings {
        ComicEditRules::ReadSettings read;
        QStringList sortWords;                         // "kPreferencesTitleSort"
        ComicEditRules::Capitalization capitalization; // the title buttons
        int dropSetting = 0;                           // "kPreferencesDroppingCoverImage"
        int saveImageIn = 0;                           // "kPreferencesSaveImageIn"
        QString imageFolder;                           // the database's image folder
        QString temporaryRoot;                         // fresh pictures; the system's unless given
        std::function<void(int)> storeDropSetting;     // "don't ask again"
        std::function<QDate()> today = [] { return QDate::currentDate(); };
        // "kPreferencesConfirmOnCancel": Cancel asks before it discards changes.
        bool confirmOnCancel = false;
        // Opens the pick-list manager on a list with a name preselected.
        std::function<void(const QString& list, const QString& preselected)> openPickList;
        // The cover image search for a well: answers the chosen picture's file.
        std::function<std::optional<QString>(const model::CBCollectible& item, int tag,
                                             const CoverWells::SearchSetup& setup)>
            findCover;
        // Uploads the item's front cover; false with the reason on failure.
        std::function<bool(model::CBCollectible& item, QString& error)> uploadCover;
        // Opens a web address or a file with the desktop.
        std::function<void(const QUrl& url)> openUrl;
        // The online database's update window for the comics given (those linked, and the
        // linked sections of paperbacks).
        std::function<void(const QList<model::CBComic*>& comics)> updateItems;
        // The submission window for the comics given.
        std::function<void(const QList<model::CBComic*>& comics)> submitItems;
        // The add window for issues of a paperback: answers the comics its run added.
        std::function<QList<model::CBComic*>()> addPaperbackIssues;
        // The cover image search for a story: answers the chosen picture's file.
        std::function<std::optional<QString>(const model::CBComicStory& story)> findStoryCover;
        // "kPreferencesUDFHeaderTitle": the label of the user-defined tabs.
        QString udfHeaderTitle;
        // The title and the series as they are typed: capitalised when the user's settings ask
        // for it, else as typed. Read at each keystroke.
        std::function<QString(const QString&)> capitaliseWhileTyping;
        // The size the user last left the window at; none before the first edit.
        QSize windowSize;
        // Keeps the window's size for the next edit.
        std::function<void(QSize)> storeWindowSize;
    };

    CBComicEditWindow(QList<model::CBComic*> comics, model::ObjectContext& context,
                      QUndoStack& undoStack, Alerts& alerts, Host host, Settings settings,
                      QWidget* parent = nullptr);
    ~CBComicEditWindow() override;

    // Scanned codes while the window is open: the last one becomes every item's ISBN.
    void processBarcodes(const QStringList& codes);
    // The sort title from the title field.
    void makeSortTitle();
    // The title recapitalised by the settings' method.
    void capitalizeTitle();
    // Unlinks the edited items from the online database.
    void clearTavID();
    // The online buttons: updates the linked edited comics from the online database, submits
    // the edited comics to it, and adds issues found online as stories of this paperback.
    void updateItem();
    void submitComicToOstrel();
    void addTPBIssues();

    // Trade paperback: the add run this window starts; its report of the items it made turns
    // exactly them into stories of this comic.
    void beginTradePaperbackAdd() { m_tradePaperbackAddPending = true; }
    void addScreenFinished(const QList<model::CBComic*>& added);

    // The pick-list button of `tag` (1 to 23): the manager opens on its list with the field's
    // text preselected; other tags open it with no list.
    void openEditLookup(int tag);

    // Stories (single edit only).
    StoryListEditor* stories() const { return m_stories.get(); }
    QTableWidget* storiesTable() const { return m_storiesTable; }
    CBStoryPanel* storyPanel() const { return m_storyPanel; }
    void addStory();
    void removeStory();
    void editStory();
    void moveStory(bool up);

    // Credits (single edit; several items only clear theirs).
    // Genres and tags (both modes; needs the field tables of the host).
    CBPickListChecksView* genresView() const { return m_genresView; }
    CBPickListChecksView* tagsView() const { return m_tagsView; }

    CBPersonListEditor* credits() const { return m_credits; }
    CBPersonListEditor* characters() const { return m_characters; }
    CBEditableTableView* creditsTable() const;
    PersonTableModel* creditsModel() const;
    CBLazyComboBox* creditBox() const;

    // Links (single edit; several items have no links tab). `web` picks the web links, else
    // the file links.
    CBLinkTable* linkTable(bool web) const { return web ? m_onlineLinks : m_localLinks; }
    // Shows the link panel for a new link and adds it when confirmed.
    void addLink(bool web, int typeId, const QString& url = QString());
    void editLink(bool web);
    void removeLink(bool web);
    void openLink(bool web);
    // A drop on a link table: a web address on the web links, one file on the file links.
    bool linkDropped(bool web, const QMimeData& data);
    CBLinkPanel* linkPanel() const { return m_linkPanel; }

    // The wells' buttons: choose a file, search the web, upload the front cover.
    void browseForCover(int tag);
    void findCover(int tag);
    void uploadCover();

    CoverWells& coverWells() { return m_covers; }
    CBImageView* well(int tag) const;
    // The user-defined tab of the comic's own fields.
    userfields::CBUserDefinedTabView* userDefinedTab() const { return m_userDefinedView; }
    CBDropActionPopup* dropPopup() const { return m_dropPopup; }
    QPushButton* clearIdButton() const { return m_clearId; }

public slots:
    void cancelWindow() override;

    // The size the window opens at without a kept one: wide enough to show every tab, as far
    // as the screen allows.
    QSize startingSize() const;

protected:
    void done(int result) override;
    void beginView() override;
    void endView() override;
    void loadViewFromItem() override;
    void loadItemFromView() override;
    bool otherControlsReadable() override;

private:
    void buildFields();
    // The pick-list fields offer the values the store holds.
    void fillPickLists();
    // The fields and image wells show the user's own field labels.
    void resolveFieldNames();
    void buildCoversTab();
    void buildStoriesTab();
    void buildCreditsTab();
    void buildLinksTab();
    void buildGenresTab();
    void buildUserDefinedTab();
    void endPickLists();
    // Runs the pick-list manager on `list` with `value` chosen. The manager may rename or delete
    // any value of any list: the window lets go of the values it holds first and shows them
    // afterwards as they are, so that OK brings no deleted value back. The user-defined tab
    // holds its own when its list button runs the manager.
    void runPickListManager(const QString& list, const QString& value, bool holdUserDefined);
    // The manager itself, after which the stories' buffers name each value as it is now and no
    // deleted value at all; the story editor's list buttons run it too.
    void runPickListManagerOverStories(const QString& list, const QString& value);
    void refreshLinks();
    ProxyRows& links(bool web) const;
    model::CBProxyItem* selectedLink(bool web) const;
    void endLists();
    int runLinkPanel(bool web, LinkPanelState& link, bool browseFirst);
    void refreshCredits();
    model::NotificationCenter& notifications();
    // `size` cut down to what the window's screen can show.
    QSize onScreen(QSize size) const;
    void wireConveniences();
    void buildOnlineButtons();
    void showWell(int tag);
    bool fileDropped(const QString& path, CBImageView& view);
    void refreshStories();
    void setReadDate(const ComicEditRules::ReadDate& date);
    void setReadBoxOn();
    // The comics edited now; Previous and Next change them.
    QList<model::CBComic*> comics() const;
    model::ObjectContext& m_context;
    Settings m_settings;
    CoverWells m_covers;
    std::unique_ptr<StoryListEditor> m_stories;
    bool m_tradePaperbackAddPending = false;
    bool m_loading = false;
    QHash<int, CBImageView*> m_wells;
    QHash<int, QLabel*> m_captions;
    QHash<int, QLabel*> m_wellTitles;
    CBDropActionPopup* m_dropPopup = nullptr;
    QTableWidget* m_storiesTable = nullptr;
    QWidget* m_storiesTab = nullptr;
    CBStoryPanel* m_storyPanel = nullptr;
    QPushButton* m_clearId = nullptr;
    std::unique_ptr<model::NotificationCenter> m_ownNotifications;
    QWidget* m_creditsTab = nullptr;
    CBPersonListEditor* m_credits = nullptr;
    CBPersonListEditor* m_characters = nullptr;
    QWidget* m_linksTab = nullptr;
    std::unique_ptr<PickListChecks> m_genres;
    std::unique_ptr<PickListChecks> m_tags;
    CBPickListChecksView* m_genresView = nullptr;
    CBPickListChecksView* m_tagsView = nullptr;
    std::unique_ptr<ProxyRows> m_onlineLinkRows;
    std::unique_ptr<ProxyRows> m_localLinkRows;
    CBLinkTable* m_onlineLinks = nullptr;
    CBLinkTable* m_localLinks = nullptr;
    CBLinkPanel* m_linkPanel = nullptr;
    std::unique_ptr<userfields::CBUserDefinedTabController> m_userDefined;
    userfields::CBUserDefinedTabView* m_userDefinedView = nullptr;
};

} // namespace cv
