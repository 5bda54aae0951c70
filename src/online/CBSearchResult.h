#pragma once

#include "online/CBSearchResultDelegates.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cv
{

class CBApplicationDelegate;
class CBSearch;
class OnlineEnvironment;
class XmlNode;

namespace document
{
class UserDefaults;
}

// What result nodes need to fetch and read: the network, the parsing rows, the user's settings.
// Made by the owner of the result tree; must outlive its nodes.
struct SearchResultServices {
    OnlineEnvironment& environment;
    const CBApplicationDelegate& metadata;
    const document::UserDefaults& defaults;
    // Whether the open collection holds the issue or story of an online id; without a
    // collection nothing is held.
    std::function<bool(const QString& onlineId)> holdsOnlineId = {};
};

// A node of the result tree of a reply: a series row with its issues, a match row, an issue, a
// "Loading..." placeholder or a message row. It keeps the details read from the reply, a check
// state, its place in the tree, the query that last fetched for it and, once fetched, the
// issue's full item XML and the temporary files of its images.
//
// A node owns its children and its placeholder; its parent is not owned. Nodes live on the main
// thread, where their queries report.
class CBSearchResult : public QObject
{
    Q_OBJECT
public:
    enum CheckState : signed char { Mixed = -1, Unchecked = 0, Checked = 1 };

    using Children = std::vector<std::unique_ptr<CBSearchResult>>;

    explicit CBSearchResult(const SearchResultServices& services);
    ~CBSearchResult() override;

    const SearchResultServices& services() const { return m_services; }

    // --- Details ------------------------------------------------------------------------------
    QString detail(const QString& key) const { return m_details.value(key); }
    bool hasDetail(const QString& key) const { return m_details.contains(key); }
    void setDetail(const QString& key, const QString& value) { m_details.insert(key, value); }
    const QHash<QString, QString>& resultDetails() const { return m_details; }
    virtual QString titleKey() const { return QStringLiteral("title"); }
    // The title-key value; null when there is none.
    QString description() const;
    virtual QString addDescription() const { return description(); }
    QString identifier() const { return detail(QStringLiteral("identifier")); }

    // Fills the details from one reply element with the parsing rows of the query type: for each
    // row, the text of the last node its path finds goes under its result key, then the parse
    // operation it names runs.
    void loadXML(const XmlNode& element, int queryType);

    // --- Tree ---------------------------------------------------------------------------------
    CBSearchResult* parentResult() const { return m_parent; }
    const Children& children() const { return m_children; }
    CBSearchResult* resultAtIndex(int index) const;
    void setChildren(Children children);
    // Only while the node has none: the children take the node's check state, or, after
    // replaceChildrenKeepingChecks, the checks the replaced children had.
    void addChildren(Children children);
    // The children go, to be replaced by a fuller list (every issue of the series): the issues
    // checked now come back checked, every other one unchecked.
    void replaceChildrenKeepingChecks();
    // Adds one row after the children, whatever they are.
    void appendChild(std::unique_ptr<CBSearchResult> child);
    CBSearchResult* loadingChild() const { return m_loadingChild.get(); }
    void setLoadingChild(std::unique_ptr<CBSearchResult> placeholder);

    // --- Check state --------------------------------------------------------------------------
    CheckState isChecked() const { return m_isChecked; }
    // A new state goes down to every child (0 and 1 only) and up to the parent, which becomes
    // mixed while its children disagree.
    void setIsChecked(CheckState state);
    void clearSelection();
    // The state the children's states add up to: checked or unchecked when they agree, else
    // mixed; nothing changes without children.
    void updateCheckStateFromChildren();

    // --- Flags --------------------------------------------------------------------------------
    bool isLoaded() const { return m_isLoaded; }
    void setIsLoaded(bool loaded) { m_isLoaded = loaded; }
    bool retrieved() const { return m_retrieved; }
    void setRetrieved(bool retrieved) { m_retrieved = retrieved; }
    int queryType() const { return m_queryType; }
    void setQueryType(int type) { m_queryType = type; }
    QString detailXML() const { return m_detailXML; }
    void setDetailXML(const QString& xml) { m_detailXML = xml; }
    int returnCode() const { return m_returnCode; }
    void setReturnCode(int code) { m_returnCode = code; }
    bool isLoadingCell() const { return m_isLoadingCell; }
    void setIsLoadingCell(bool loading) { m_isLoadingCell = loading; }
    bool loadingFailed() const { return m_loadingFailed; }
    void setLoadingFailed(bool failed) { m_loadingFailed = failed; }
    bool shouldHideCheckBox() const { return m_shouldHideCheckBox; }
    void setShouldHideCheckBox(bool hide) { m_shouldHideCheckBox = hide; }
    bool hasChildren() const { return m_hasChildren; }
    void setHasChildren(bool has) { m_hasChildren = has; }
    bool isLeaf() const { return m_isLeaf; }
    void setIsLeaf(bool leaf) { m_isLeaf = leaf; }
    int childrenCount() const { return m_childrenCount; }
    void setChildrenCount(int count) { m_childrenCount = count; }
    bool existsInDatabase() const { return m_existsInDatabase; }
    void setExistsInDatabase(bool exists) { m_existsInDatabase = exists; }
    bool didAdd() const { return m_didAdd; }
    void setDidAdd(bool added) { m_didAdd = added; }
    QString tavID() const { return m_tavID; }
    void setTavID(const QString& id) { m_tavID = id; }

    // --- The query that last fetched for the node -----------------------------------------------
    CBSearch* theSearch() const { return m_theSearch.get(); }
    void setTheSearch(std::unique_ptr<CBSearch> search);
    // Makes the query that fetches the node's children or details; none for rows that have
    // nothing to fetch.
    virtual std::unique_ptr<CBSearch> fetchResultSearch() const;
    // Fetches for the tab, when not loaded yet.
    void fetchResult();
    // Fetches for an add run: an unexpanded series fetches its issues for its search delegate;
    // an issue with details starts its image chain; one without fetches its details for the
    // search delegate's progress delegate. False when nothing could start.
    virtual bool fetchResultWithDelegates();
    // A series row whose issues are already here: an add takes them without a query.
    bool holdsIssues() const { return !m_isLeaf && !m_children.empty(); }
    // Hands every issue row (not the message and show-all rows) to the delegate's queue.
    void queueIssues(CBSearchResultSearchDelegate& delegate) const;

    // --- Images -------------------------------------------------------------------------------
    // Starts the asynchronous image chain of an add: the chosen images are downloaded one at a
    // time to temporary files and the progress delegate hears didFinishDownloading() once.
    // False, and nothing reported, without detail XML that parses.
    virtual bool fetchCovers() { return false; }
    // Stops a running image chain; the file in flight is dropped and nothing more is reported.
    virtual void stopCovers() {}
    // Whether the last image chain lost the connection to an image host (refused, closed or
    // timed out), so that the images it took are not the ones the reply named.
    virtual bool coverConnectionFailed() const { return false; }
    QString localFrontCover() const { return m_localFrontCover; }
    QString localBackCover() const { return m_localBackCover; }
    // A cover the user fetched or chose by hand; an add takes it instead of downloading one.
    void setLocalFrontCover(const QString& path) { m_localFrontCover = path; }
    void setLocalBackCover(const QString& path) { m_localBackCover = path; }
    QString localPreviewArt() const { return m_localPreviewArt; }
    QString remoteFrontCover() const { return m_remoteFrontCover; }
    QString remoteBackCover() const { return m_remoteBackCover; }
    QString remotePreviewArt() const { return m_remotePreviewArt; }
    // The series' backdrop, taken with an add when the backdrop setting asks for it.
    QString localSeriesBackdrop() const { return m_localSeriesBackdrop; }
    QString remoteSeriesBackdrop() const { return m_remoteSeriesBackdrop; }
    // Removes the temporary image files the node still holds.
    void removeLocalCovers();

    // --- Delegates ----------------------------------------------------------------------------
    CBSearchResultOwner* owner() const { return m_owner; }
    void setOwner(CBSearchResultOwner* owner) { m_owner = owner; }
    void setOwnerForAll(CBSearchResultOwner* owner);
    CBSearchResultProgressDelegate* progressDelegate() const { return m_progressDelegate; }
    void setProgressDelegate(CBSearchResultProgressDelegate* d) { m_progressDelegate = d; }
    CBSearchResultSearchDelegate* searchDelegate() const { return m_searchDelegate; }
    void setSearchDelegate(CBSearchResultSearchDelegate* d) { m_searchDelegate = d; }

    bool isEqualToResult(const CBSearchResult& other) const;

signals:
    // The node's own fetch (children or details) has ended and the node has taken it in.
    void fetchDidFinish(cv::CBSearchResult* result, int returnCode);

protected:
    // The parse operation a row names; answers whether the node has it.
    virtual bool runParseOperation(const QString& /*selector*/) { return false; }
    virtual void searchDidFinish(CBSearch& search, int returnCode);
    void startSearch(std::unique_ptr<CBSearch> search);
    Children takeChildren() { return std::exchange(m_children, {}); }
    void redraw(bool clearSelection = false);

    QString m_localFrontCover;
    QString m_localBackCover;
    QString m_localPreviewArt;
    QString m_remoteFrontCover;
    QString m_remoteBackCover;
    QString m_remotePreviewArt;
    QString m_localSeriesBackdrop;
    QString m_remoteSeriesBackdrop;

private:
    void pushDown(CheckState state);
    void climbUp();

    const SearchResultServices& m_services;
    QHash<QString, QString> m_details;
    CBSearchResult* m_parent = nullptr;
    Children m_children;
    std::unique_ptr<CBSearchResult> m_loadingChild;
    std::unique_ptr<CBSearch> m_theSearch;
    CBSearchResultOwner* m_owner = nullptr;
    CBSearchResultProgressDelegate* m_progressDelegate = nullptr;
    CBSearchResultSearchDelegate* m_searchDelegate = nullptr;
    QString m_detailXML;
    QString m_tavID;
    int m_queryType = 0;
    int m_returnCode = 0;
    int m_childrenCount = 0;
    CheckState m_isChecked = Unchecked;
    bool m_isLoaded = false;
    bool m_retrieved = false;
    bool m_isLoadingCell = false;
    bool m_loadingFailed = false;
    bool m_shouldHideCheckBox = false;
    bool m_hasChildren = false;
    bool m_isLeaf = false;
    bool m_existsInDatabase = false;
    bool m_didAdd = false;
    // Online ids of the children checked before replaceChildrenKeepingChecks; set while the
    // replacement is on its way.
    std::optional<QSet<QString>> m_checkedBeforeReplace;
};

} // namespace cv
