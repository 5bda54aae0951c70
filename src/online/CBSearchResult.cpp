/*
 * Implements a node of the result tree: it fills its details from a reply, keeps check marks in
 * step between parent and children, and runs the query that fetches more. A fetch goes from
 * fetchResultSearch, which subclasses supply, through startSearch to searchDidFinish, and ends
 * with the fetchDidFinish signal. Children are owned and point back with a plain pointer, so each
 * method that attaches a node also sets its parent.
 */
#include "online/CBSearchResult.h"

#include "foundation/XmlNode.h"
#include "online/CBSearch.h"
#include "registry/CBApplicationDelegate.h"

#include <QFile>

#include <utility>

namespace cv
{

CBSearchResult::CBSearchResult(const SearchResultServices& services)
    : m_services(services)
{
    m_details.reserve(10);
}

CBSearchResult::~CBSearchResult() = default;

QString CBSearchResult::description() const
{
    const auto it = m_details.constFind(titleKey());
    return it == m_details.cend() ? QString() : *it;
}

// Rows run in the order of the key list, and a parse operation sees just the details stored so
// far, so a row naming one must follow the rows it depends on. The operation runs even when the
// row's own node was not found. A missing node leaves an earlier detail as it was.
void CBSearchResult::loadXML(const XmlNode& element, int queryType)
{
    m_queryType = queryType;
    const QStringList keys =
        m_services.metadata.xmlParsingForType(queryType).value_or(QStringList());
    for (const QString& key : keys) {
        const CBXMLParsingMetadata row = m_services.metadata.xmlParsingMetadataForKey(key);
        if (row.key.isEmpty())
            continue;
        const XmlNode node = element ? element.selectLast(row.xpath) : XmlNode();
        if (node && !row.resultKey.isEmpty())
            m_details.insert(row.resultKey, node.text());
        if (!row.parseSelector.isEmpty())
            runParseOperation(row.parseSelector);
    }
}

CBSearchResult* CBSearchResult::resultAtIndex(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_children.size())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

void CBSearchResult::setChildren(Children children)
{
    // Earlier children are destroyed here. Unlike addChildren, the new ones keep the check states
    // they come with, which sorting relies on.
    m_children = std::move(children);
    for (const auto& child : m_children)
        child->m_parent = this;
}

void CBSearchResult::addChildren(Children children)
{
    if (!m_children.empty())
        return;
    // Taken out so that the remembered checks apply once. An empty set still counts as remembered:
    // nothing was checked, so all come back unchecked. Example: A checked and B unchecked are
    // replaced by A, B and C; A comes back checked, B and C unchecked, and the node becomes mixed.
    const std::optional<QSet<QString>> kept = std::exchange(m_checkedBeforeReplace, std::nullopt);
    for (const auto& child : children) {
        child->m_parent = this;
        if (kept)
            child->m_isChecked = kept->contains(child->tavID()) ? Checked : Unchecked;
        // A mixed state is never pushed down.
        else if (m_isChecked != Mixed)
            child->m_isChecked = m_isChecked;
    }
    m_children = std::move(children);
    // Must follow the move above, because it reads m_children.
    if (kept)
        updateCheckStateFromChildren();
}

void CBSearchResult::replaceChildrenKeepingChecks()
{
    QSet<QString> checked;
    for (const auto& child : m_children) {
        if (child->m_isChecked == Checked && !child->tavID().isEmpty())
            checked.insert(child->tavID());
    }
    // The ids have to be collected first, since clearing destroys the children. A checked child
    // without an id cannot be recognised later and comes back unchecked.
    m_children.clear();
    m_checkedBeforeReplace = std::move(checked);
}

void CBSearchResult::appendChild(std::unique_ptr<CBSearchResult> child)
{
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

void CBSearchResult::setLoadingChild(std::unique_ptr<CBSearchResult> placeholder)
{
    m_loadingChild = std::move(placeholder);
    if (m_loadingChild)
        m_loadingChild->m_parent = this;
}

void CBSearchResult::setIsChecked(CheckState state)
{
    if (state == m_isChecked)
        return;
    // Stored before climbUp, which reads this node's state along with its siblings'.
    m_isChecked = state;
    if (state != Mixed) {
        for (const auto& child : m_children)
            child->pushDown(state);
    }
    climbUp();
    redraw();
}

// Goes down only. The climb is done once by setIsChecked at the node the user changed; climbing
// from each child would work out parents from half-updated siblings.
void CBSearchResult::pushDown(CheckState state)
{
    if (state == m_isChecked)
        return;
    m_isChecked = state;
    for (const auto& child : m_children)
        child->pushDown(state);
    redraw();
}

void CBSearchResult::climbUp()
{
    CBSearchResult* parent = m_parent;
    // The placeholder has a parent but is not among its children, so its state must not count
    // towards the parent's.
    if (!parent || parent->m_loadingChild.get() == this)
        return;
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (const auto& sibling : parent->m_children) {
        anyChecked |= sibling->m_isChecked == Checked;
        anyUnchecked |= sibling->m_isChecked == Unchecked;
    }
    // Example: unchecking one of three checked issues leaves both kinds, so the series turns
    // mixed. Unchecking the second changes nothing above, and the climb stops there; unchecking
    // the third leaves no checked one, and the series takes Unchecked.
    const CheckState parentState = anyChecked && anyUnchecked ? Mixed : m_isChecked;
    if (parentState == parent->m_isChecked)
        return;
    parent->m_isChecked = parentState;
    parent->climbUp();
    parent->redraw();
}

void CBSearchResult::updateCheckStateFromChildren()
{
    if (m_children.empty())
        return;
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (const auto& child : m_children) {
        // A mixed child sets both flags, so a single one is enough to make this node mixed.
        anyChecked |= child->m_isChecked != Unchecked;
        anyUnchecked |= child->m_isChecked != Checked;
    }
    m_isChecked = anyChecked && anyUnchecked ? Mixed : anyChecked ? Checked : Unchecked;
}

void CBSearchResult::clearSelection()
{
    m_isChecked = Unchecked;
    for (const auto& child : m_children)
        child->clearSelection();
}

void CBSearchResult::setTheSearch(std::unique_ptr<CBSearch> search)
{
    // Cut off before the old query is replaced, so that a late finish from it cannot be taken for
    // the new one's.
    if (m_theSearch)
        m_theSearch->disconnect(this);
    m_theSearch = std::move(search);
}

void CBSearchResult::startSearch(std::unique_ptr<CBSearch> search)
{
    setTheSearch(std::move(search));
    CBSearch* query = m_theSearch.get();
    // Connected before the start, so a query that ends within startSearching() is still heard. The
    // call goes to the virtual searchDidFinish, so a subclass's override handles the reply.
    connect(query, &CBSearch::searchDidFinish, this,
            [this](CBSearch* finished, int code) { searchDidFinish(*finished, code); });
    query->startSearching();
}

std::unique_ptr<CBSearch> CBSearchResult::fetchResultSearch() const
{
    return nullptr;
}

void CBSearchResult::fetchResult()
{
    // One request at a time: a second ask while the first is on its way (the row expanded
    // again while it loads) would send the same request twice.
    if (m_isLoaded || (m_theSearch && m_theSearch->isSearching()))
        return;
    if (std::unique_ptr<CBSearch> search = fetchResultSearch())
        startSearch(std::move(search));
}

bool CBSearchResult::fetchResultWithDelegates()
{
    // Looks at the detail XML, not at m_isLoaded, so a node whose earlier fetch failed can ask
    // again here, while fetchResult would not.
    if (!m_detailXML.isEmpty())
        return false;
    std::unique_ptr<CBSearch> search = fetchResultSearch();
    if (!search)
        return false;
    startSearch(std::move(search));
    return true;
}

void CBSearchResult::queueIssues(CBSearchResultSearchDelegate& delegate) const
{
    // Rows without a check box (messages, the show-all row) are commands, never comics.
    for (const auto& child : m_children) {
        if (!child->shouldHideCheckBox() && !child->isLoadingCell())
            delegate.addToQueue(*child);
    }
}

void CBSearchResult::searchDidFinish(CBSearch& search, int returnCode)
{
    // Set whatever the code, so fetchResult does not repeat a failed request by itself. A failure
    // also leaves detail XML from an earlier fetch in place.
    m_isLoaded = true;
    m_returnCode = returnCode;
    if (returnCode == 0 && !search.resultXML().isEmpty()) {
        m_detailXML = search.resultXML();
        m_retrieved = true;
    }
    emit fetchDidFinish(this, returnCode);
}

void CBSearchResult::removeLocalCovers()
{
    for (QString* path :
         {&m_localFrontCover, &m_localBackCover, &m_localPreviewArt, &m_localSeriesBackdrop}) {
        if (!path->isEmpty())
            QFile::remove(*path);
        // Clearing the path also makes a later image chain treat this image as not yet fetched.
        path->clear();
    }
}

void CBSearchResult::setOwnerForAll(CBSearchResultOwner* owner)
{
    m_owner = owner;
    if (m_loadingChild)
        m_loadingChild->setOwnerForAll(owner);
    for (const auto& child : m_children)
        child->setOwnerForAll(owner);
}

bool CBSearchResult::isEqualToResult(const CBSearchResult& other) const
{
    return detail(QStringLiteral("seriesID")) == other.detail(QStringLiteral("seriesID"));
}

void CBSearchResult::redraw(bool clearSelection)
{
    if (m_owner)
        m_owner->reloadItem(*this, clearSelection);
}

} // namespace cv

#include "moc_CBSearchResult.cpp"
