/*
 * Saves result rows as nested dictionaries and rebuilds the row objects from them. Both directions
 * recurse through the children and the optional loading placeholder, so a whole tree travels as
 * one value. Reading is lenient: a field of the wrong kind falls back to an empty, false or zero
 * value, and nesting is cut off at a fixed depth. Whether an issue is in the database is not saved
 * but asked of the owner again on reading.
 */
#include "online/SearchResultArchive.h"

#include "online/CBSearchResultComic.h"

using namespace Qt::StringLiterals;

namespace cv::SearchResultArchive
{

namespace
{

// Series, issue, placeholder: replies nest three deep; anything far deeper is not ours.
constexpr int kMaxDepth = 8;

// Copies the details into a QVariantMap, the dictionary type the rest of the saved form uses.
QVariantMap detailsMap(const CBSearchResult& result)
{
    QVariantMap details;
    for (auto it = result.resultDetails().cbegin(); it != result.resultDetails().cend(); ++it)
        details.insert(it.key(), it.value());
    return details;
}

QString text(const QVariantMap& saved, const QString& key)
{
    const QVariant value = saved.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Also accepts a number in place of a boolean: 1 reads as true and 0 as false. A missing key gives
// an invalid variant, which cannot convert and reads as false.
bool flag(const QVariantMap& saved, const QString& key)
{
    const QVariant value = saved.value(key);
    return value.typeId() == QMetaType::Bool ? value.toBool()
                                             : value.canConvert<int>() && value.toInt() != 0;
}

// Text is refused even when it holds digits, so "5" reads as 0, the same as a missing value.
int integer(const QVariantMap& saved, const QString& key)
{
    const QVariant value = saved.value(key);
    bool ok = false;
    const int number = value.typeId() == QMetaType::QString ? 0 : value.toInt(&ok);
    return ok ? number : 0;
}

// Builds one node and then, by recursion, what lies below it. The node's own fields are set first
// and its children attached last, so setting its check state cannot reach them. `owner` may be
// null, in which case the node counts as not in the database.
std::unique_ptr<CBSearchResultComic> decodeNode(const QVariantMap& saved,
                                                const SearchResultServices& services,
                                                CBSearchResultOwner* owner, int depth)
{
    auto node = std::make_unique<CBSearchResultComic>(services);
    const QVariantMap details = saved.value(u"resultDetails"_s).toMap();
    for (auto it = details.cbegin(); it != details.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            node->setDetail(it.key(), it.value().toString());
    }
    node->setIsLoaded(flag(saved, u"isLoaded"_s));
    // Set while the node has neither parent nor children, so nothing propagates.
    node->setIsChecked(flag(saved, u"isChecked"_s) ? CBSearchResult::Checked
                                                   : CBSearchResult::Unchecked);
    node->setQueryType(integer(saved, u"queryType"_s));
    node->setDetailXML(text(saved, u"detailXML"_s));
    // Not saved on its own but derived: a row counts as retrieved when it came back with detail
    // XML.
    node->setRetrieved(!node->detailXML().isEmpty());
    node->setReturnCode(integer(saved, u"returnCode"_s));
    node->setIsLoadingCell(flag(saved, u"isLoadingCell"_s));
    node->setLoadingFailed(flag(saved, u"loadingFailed"_s));
    node->setShouldHideCheckBox(flag(saved, u"shouldHideCheckBox"_s));
    // Restored from the archive and not worked out from the list of children, so a row whose
    // children were not yet fetched keeps what it said about them.
    node->setHasChildren(flag(saved, u"hasChildren"_s));
    node->setIsLeaf(flag(saved, u"isLeaf"_s));
    node->setChildrenCount(integer(saved, u"childrenCount"_s));
    node->setTavID(text(saved, u"tavID"_s));
    node->setOwner(owner);
    // The collection may have changed since the queue was saved.
    const QString issueId = node->detail(u"issueID"_s);
    node->setExistsInDatabase(owner && !issueId.isEmpty() &&
                              owner->resultExistsInDatabase(issueId));

    // The top row has depth 0, so with a limit of 8 the rows at depth 7 are still built but get
    // neither placeholder nor children. This bounds the recursion for damaged or foreign input.
    if (depth + 1 >= kMaxDepth)
        return node;
    const QVariant placeholder = saved.value(u"loadingChild"_s);
    // The placeholder gets no owner, and so is not looked up in the database.
    if (placeholder.typeId() == QMetaType::QVariantMap)
        node->setLoadingChild(decodeNode(placeholder.toMap(), services, nullptr, depth + 1));
    CBSearchResult::Children children;
    for (const QVariant& child : saved.value(u"children"_s).toList()) {
        if (child.typeId() == QMetaType::QVariantMap)
            children.push_back(decodeNode(child.toMap(), services, owner, depth + 1));
    }
    node->setChildren(std::move(children));
    return node;
}

} // namespace

// Children are encoded first, depth first, and embedded in their parent's dictionary in their
// order.
QVariantMap encode(const CBSearchResult& result)
{
    QVariantList children;
    for (const auto& child : result.children())
        children.append(encode(*child));
    QVariantMap saved{
        {u"resultDetails"_s, detailsMap(result)},
        {u"isLoaded"_s, result.isLoaded()},
        {u"isChecked"_s, result.isChecked() != CBSearchResult::Unchecked},
        {u"queryType"_s, result.queryType()},
        {u"detailXML"_s, result.detailXML()},
        {u"returnCode"_s, result.returnCode()},
        {u"isLoadingCell"_s, result.isLoadingCell()},
        {u"loadingFailed"_s, result.loadingFailed()},
        {u"shouldHideCheckBox"_s, result.shouldHideCheckBox()},
        {u"children"_s, children},
        {u"hasChildren"_s, result.hasChildren()},
        {u"isLeaf"_s, result.isLeaf()},
        {u"childrenCount"_s, result.childrenCount()},
        {u"remotePreviewArt"_s, result.remotePreviewArt()},
        {u"remoteFrontCover"_s, result.remoteFrontCover()},
        {u"remoteBackCover"_s, result.remoteBackCover()},
        {u"tavID"_s, result.tavID()},
    };
    // The key is written only when there is a placeholder; decodeNode() takes its absence as none.
    if (const CBSearchResult* placeholder = result.loadingChild())
        saved.insert(u"loadingChild"_s, encode(*placeholder));
    return saved;
}

QVariantList encodeAll(const std::vector<std::unique_ptr<CBSearchResult>>& results)
{
    QVariantList saved;
    saved.reserve(static_cast<qsizetype>(results.size()));
    for (const auto& result : results)
        saved.append(encode(*result));
    return saved;
}

std::unique_ptr<CBSearchResultComic>
decode(const QVariantMap& saved, const SearchResultServices& services, CBSearchResultOwner* owner)
{
    return decodeNode(saved, services, owner, 0);
}

// Entries that are not dictionaries are skipped, so the result can be shorter than `saved`, and
// positions in the two lists need not agree.
std::vector<std::unique_ptr<CBSearchResult>> decodeAll(const QVariantList& saved,
                                                       const SearchResultServices& services,
                                                       CBSearchResultOwner* owner)
{
    std::vector<std::unique_ptr<CBSearchResult>> results;
    for (const QVariant& row : saved) {
        if (row.typeId() == QMetaType::QVariantMap)
            results.push_back(decode(row.toMap(), services, owner));
    }
    return results;
}

} // namespace cv::SearchResultArchive
