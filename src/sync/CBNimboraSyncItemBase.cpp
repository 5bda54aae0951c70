/*
 * Holds one intended sync action and the logic that does not depend on the product: resolving the
 * local item, reading the cloud record, comparing texts, collecting a report and applying a
 * download. A derived comparison calls startReport, adds differences and ends in the base
 * compareWithCollectible, which judges by the count. The local item is looked up through the
 * context and id at each use, so both must be set before a comparison. The record is a node inside
 * an XML document, which has to stay alive while the node is read.
 */
#include "sync/CBNimboraSyncItemBase.h"

#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/xml/ItemXmlLoader.h"
#include "registry/CBApplicationDelegate.h"
#include "sync/NimboraSyncLog.h"

#include <QFileInfo>

namespace cv::sync
{

namespace
{

// Lower-cased, with spaces and tabs (not line breaks) trimmed from both ends; null stays null.
QString folded(const QString& text)
{
    if (text.isNull())
        return text;
    const QString lower = text.toLower();
    qsizetype start = 0;
    qsizetype end = lower.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(lower.at(start)))
        ++start;
    while (end > start && blank(lower.at(end - 1)))
        --end;
    // A text of blanks alone ends with start equal to end and gives an empty text, so it counts as
    // no value in the comparisons.
    return lower.mid(start, end - start);
}

} // namespace

CBNimboraSyncItemBase::CBNimboraSyncItemBase(std::optional<model::ObjectId> collectibleID,
                                             int syncType, int direction, XmlNode xmlNode,
                                             QString nimboraHash, bool isChecked)
    : m_collectibleID(std::move(collectibleID))
    , m_syncType(syncType)
    , m_direction(direction)
    , m_xmlNode(xmlNode)
    , m_nimboraHash(std::move(nimboraHash))
    , m_isChecked(isChecked)
{
    // Only this column can be filled here, as a constructor cannot call down into the derived
    // class; the other columns wait for addTableColumnValuesToDict.
    m_tableColumnValues.insert(QStringLiteral("SyncType"), syncTypeStringForType(syncType));
}

QString CBNimboraSyncItemBase::syncTypeStringForType(int type)
{
    switch (type) {
    case kNimboraRemove:
        return QStringLiteral("Remove");
    case kNimboraAdd:
        return QStringLiteral("Add");
    case kNimboraUpdate:
        return QStringLiteral("Update");
    case kNimboraUploadCover:
        return QStringLiteral("Upload Cover");
    case kNimboraDownloadCover:
        return QStringLiteral("Download Cover");
    case kNimboraUnknown:
        return QStringLiteral("Unknown");
    default:
        // Numbers outside the enum give an empty text, while kNimboraUnknown (-1) has a text of
        // its own.
        return QString("");
    }
}

QString CBNimboraSyncItemBase::iconName() const
{
    switch (m_syncType) {
    case kNimboraRemove:
        return QStringLiteral("icon_remove_item.png");
    case kNimboraAdd:
        return QStringLiteral("icon_add_manually.png");
    case kNimboraUpdate:
        return QStringLiteral("icon_edit_item.png");
    // The cover actions and the unknown type have no icon.
    default:
        return QString("");
    }
}

QString CBNimboraSyncItemBase::textColor() const
{
    switch (m_syncType) {
    case kNimboraRemove:
        return QStringLiteral("red");
    case kNimboraAdd:
        return QStringLiteral("green");
    case kNimboraUpdate:
        return QStringLiteral("orange");
    default:
        return QStringLiteral("black");
    }
}

model::CBCollectible* CBNimboraSyncItemBase::collectible() const
{
    if (!m_context || !m_collectibleID)
        return nullptr;
    // The lookup is repeated on each call and nothing is cached. An object of another class also
    // gives nullptr, because the cast fails.
    return dynamic_cast<model::CBCollectible*>(m_context->objectWithID(*m_collectibleID));
}

QString CBNimboraSyncItemBase::stringFromXMLNodeForXPath(const QString& path) const
{
    if (!m_xmlNode)
        return QString("");
    const XmlNode found = m_xmlNode.selectLast(path);
    return found ? found.text() : QString("");
}

QString CBNimboraSyncItemBase::valuestringFromXMLNodeForXPath(const QString& path) const
{
    if (!m_xmlNode)
        return QStringLiteral("0");
    const XmlNode found = m_xmlNode.selectLast(path);
    // The "0" stands in for a missing node only; an element that exists but is empty returns its
    // own text, so callers still have to handle that.
    return found ? found.text() : QStringLiteral("0");
}

// Callers should only test the result against 0. In mode 0, an empty local text against "5" gives
// 1 and two empty texts give 0. Mode 1 turns the first case into 0, but local "5" against an empty
// cloud text still differs; mode 2 is the mirror image.
int CBNimboraSyncItemBase::compareLocalStringWithNimboraString(const QString& local,
                                                               const QString& nimbora,
                                                               int comparisonMode)
{
    // Folding comes before the empty tests, so a text of spaces counts as empty in each mode.
    const QString mine = folded(local);
    const QString theirs = folded(nimbora);
    if (comparisonMode == 1 && mine.isEmpty())
        return 0;
    if (comparisonMode == 2 && theirs.isEmpty())
        return 0;
    if (!mine.isEmpty())
        return QString::compare(mine, theirs.isNull() ? QString("") : theirs);
    return theirs.isEmpty() ? 0 : 1;
}

int CBNimboraSyncItemBase::compareLocalStringWithNimboraStringWithLength(const QString& local,
                                                                         const QString& nimbora,
                                                                         int comparisonMode,
                                                                         int length)
{
    // The cut is made before folding, so leading blanks use up length: with a length of 50, two
    // spaces followed by 50 letters keep only 48 of the letters.
    const auto cut = [length](const QString& text) {
        return text.size() > length ? text.left(length) : text;
    };
    return compareLocalStringWithNimboraString(cut(local), cut(nimbora), comparisonMode);
}

void CBNimboraSyncItemBase::startReport(const QString& header)
{
    m_updatesList = header;
    m_differences = 0;
}

// Text and count must grow together, because the result rests on the count while the log receives
// the text.
void CBNimboraSyncItemBase::addDifference(const QString& line)
{
    m_updatesList += line;
    ++m_differences;
}

void CBNimboraSyncItemBase::setTableValue(const QString& column, const QString& value)
{
    // A null value leaves the column as it was; an empty but non-null text does overwrite it.
    if (!value.isNull())
        m_tableColumnValues.insert(column, value);
}

int CBNimboraSyncItemBase::compareWithCollectible(const NimboraCompareRun& run)
{
    // The differences are counted as they are found: a report line holding a line feed of its
    // own (a series name) must not make an equal item look different.
    if (m_differences == 0)
        return 0;
    // The log is optional: without one the result is the same, and the report can still be read
    // through updatesList().
    if (run.log)
        run.log->append(m_updatesList);
    return -1;
}

bool CBNimboraSyncItemBase::canUploadCover() const
{
    const model::CBCollectible* item = collectible();
    if (!item)
        return false;
    const QString path = item->frontCoverImageLocationForUpload();
    // A path alone is not enough: the file must exist, and a folder does not count.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool CBNimboraSyncItemBase::processIntoLocalCollection(model::Context& context,
                                                       const model::ItemXmlLoader& loader,
                                                       const CBApplicationDelegate& metadata)
{
    // The context is stored before the tests below, so it stays set even when nothing is applied;
    // collectible() depends on it in the Remove and Update cases.
    m_context = &context;
    if (!m_isChecked || m_direction != kNimboraDown)
        return false;
    switch (m_syncType) {
    case kNimboraRemove: {
        model::CBCollectible* item = collectible();
        if (!item)
            return false;
        context.deleteObject(*item);
        // The id is cleared with the object, so a later collectible() returns nullptr instead of
        // looking up a deleted item.
        m_collectibleID.reset();
        return true;
    }
    case kNimboraAdd: {
        auto* item = dynamic_cast<model::CBCollectible*>(
            model::CBItem::newObjectWithEntityName(metadata.collectibleEntityName(), context));
        if (!item)
            return false;
        item->autoSetIncrementedIndex();
        item->setNimboraHash(m_nimboraHash);
        loader.load(*item, m_xmlNode, queryTypeForNimboraXML(), true);
        // From here on collectible() finds the new item, as it does for an action that began with
        // a local one.
        m_collectibleID = item->objectID();
        // This comes after the load and the setters, so that whatever they do to the flag, the
        // item ends up not marked as changed.
        item->setDirty(false);
        return true;
    }
    case kNimboraUpdate: {
        model::CBCollectible* item = collectible();
        if (!item)
            return false;
        loader.load(*item, m_xmlNode, queryTypeForNimboraXML(), true);
        item->setDirty(false);
        return true;
    }
    // Cover actions and unknown types change nothing here.
    default:
        return false;
    }
}

// Order follows the enum's numbers, so Unknown (-1) comes before Remove (0) and Download Cover (4)
// comes last.
int CBNimboraSyncItemBase::sortCompare(const CBNimboraSyncItemBase& other) const
{
    if (m_syncType < other.m_syncType)
        return -1;
    return m_syncType > other.m_syncType ? 1 : 0;
}

QString CBNimboraSyncItemBase::stringFromSet(const QStringList& texts)
{
    QString joined;
    // The separator also follows the last text: A and B give "A, B, ", and an empty list gives an
    // empty text.
    for (const QString& text : texts)
        joined += text + QStringLiteral(", ");
    return joined;
}

} // namespace cv::sync
