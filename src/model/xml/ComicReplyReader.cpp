/*
 * Applies a downloaded reply to a comic, from the parsed text down to its covers and titles.
 * `loadWithReply` runs the whole sequence: `loadFromXML` parses, `loadFromDocument` picks the item
 * element and gives it to an `ItemXmlLoader`, then covers are saved and titles completed. For a
 * paperback the reply may belong to the book or to one of its sections, so the online id decides,
 * and a matching section is filled through a temporary comic. `onlineIdOf` and `searchItemFor` do
 * the same matching for callers that only need to know which item a reply is about.
 */
#include "model/xml/ComicReplyReader.h"

#include "foundation/CBString.h"
#include "foundation/XmlDocument.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBSeries.h"
#include "model/entities/CoverNames.h"
#include "model/xml/ItemXmlLoader.h"

#include <QFile>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace cv::model
{

namespace
{

// A title the item did not have before comes in the user's capitalisation when asked to. A method
// the preferences do not offer keeps the title as the reply gave it instead of emptying it.
void capitalizeAddedTitle(CBComic& comic)
{
    // Without a context or an environment there are no preferences to read, and the title stays as
    // it is.
    const ObjectContext* context = comic.context();
    const ModelEnvironment* environment = context ? context->environment() : nullptr;
    if (!environment || comic.Title().isEmpty() ||
        !environment->userDefault(u"kPreferencesAutoCapAdding"_s).toBool())
        return;
    const int method = environment->userDefault(u"kPreferencesCapitalizationMethod"_s).toInt();
    if (method < 1 || method > 6)
        return;
    // The exceptions are passed on in lower case however the user typed them: "Of" goes in as
    // "of".
    QStringList exceptions;
    for (const QVariant& word :
         environment->userDefault(u"kPreferencesCapitalizationExceptions"_s).toList())
        exceptions.append(word.toString().toLower());
    comic.setTitle(CBString::makeCapitalizedTitleWithMethod(comic.Title(), method, exceptions));
}

Q_LOGGING_CATEGORY(lcReply, "cv.model.reply")

const QString kOnlineIdPath = u"bpcomicid"_s;

// The override flag of the comic for one load, put back afterwards.
class OverrideFlag
{
public:
    // The previous flag is read in the initialiser list, before the body overwrites it.
    OverrideFlag(CBComic& comic, bool override)
        : m_comic(comic)
        , m_previous(comic.shouldOverrideExistingValues())
    {
        m_comic.setShouldOverrideExistingValues(override);
    }
    // Runs on every way out of the scope, an exception included, so the comic does not keep the
    // flag of one load.
    ~OverrideFlag() { m_comic.setShouldOverrideExistingValues(m_previous); }
    // A copy would put the flag back a second time, perhaps after someone else had set it.
    OverrideFlag(const OverrideFlag&) = delete;
    OverrideFlag& operator=(const OverrideFlag&) = delete;

private:
    CBComic& m_comic;
    bool m_previous;
};

// An empty path stands for a cover that was not downloaded. The result of the removal is ignored,
// so a file already gone is no error.
void removeFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

ComicReplyReader::ComicReplyReader(const CBApplicationDelegate& metadata,
                                   ItemXmlLoader::SearchTextBuild searchText)
    : m_metadata(metadata)
    , m_searchText(searchText)
{
}

// Gives an empty string for unreadable XML, for a reply without an item and for an item without an
// id; callers cannot tell these apart. The text is not trimmed.
QString ComicReplyReader::onlineIdOf(QByteArrayView xml)
{
    const XmlParseResult parsed = XmlDocument::parse(xml);
    if (!parsed.ok())
        return {};
    const XmlNode element =
        parsed.document->documentNode().selectLast(QString::fromLatin1(kItemXPath));
    if (!element)
        return {};
    const XmlNode id = element.selectLast(kOnlineIdPath);
    return id ? id.text() : QString();
}

// Answers with the first section in rank order that carries the id, and falls back to the comic
// itself when the id is empty or matches none.
CBItem& ComicReplyReader::searchItemFor(CBComic& comic, const QString& onlineId)
{
    if (onlineId.isEmpty())
        return comic;
    for (CBComicStory* section : comic.rankedStories()) {
        if (section->TAVID() == onlineId)
            return *section;
    }
    return comic;
}

// Without `overrideExistingValues` the loader's shorter overload is called; `loadWithReply` uses
// that way, having set the flag on the comic itself. Empty input fails silently, while malformed
// XML is also logged.
bool ComicReplyReader::loadFromXML(CBComic& comic, QByteArrayView xml, int queryType,
                                   std::optional<bool> overrideExistingValues) const
{
    if (xml.isEmpty())
        return false;
    const XmlParseResult parsed = XmlDocument::parse(xml);
    if (!parsed.ok()) {
        qCWarning(lcReply).noquote() << u"Error parsing XML. %1"_s.arg(parsed.error.message);
        return false;
    }
    return loadFromDocument(comic, *parsed.document, queryType, overrideExistingValues);
}

bool ComicReplyReader::loadFromDocument(CBComic& comic, const XmlDocument& reply, int queryType,
                                        std::optional<bool> overrideExistingValues) const
{
    const XmlNode element = reply.documentNode().selectLast(QString::fromLatin1(kItemXPath));
    // A reply without an item element (an error page, a document of another kind) has nothing
    // of the comic's to apply.
    if (!element)
        return false;
    const ItemXmlLoader loader(m_metadata, m_searchText);
    const auto loadComic = [&] {
        if (overrideExistingValues)
            loader.load(comic, element, queryType, *overrideExistingValues);
        else
            loader.load(comic, element, queryType);
        return true;
    };
    // A single comic takes the item without comparing ids; only a paperback needs to know whom the
    // reply is for.
    if (!comic.IsTPB())
        return loadComic();

    const XmlNode idNode = element.selectLast(kOnlineIdPath);
    const QString onlineId = idNode ? idNode.text() : QString();
    // The id tests stand before `loadComic` so that a section's reply does not overwrite the book.
    // With book "10" and section "25", a reply for "25" updates the section and the answer is
    // false, as it speaks for the book alone.
    const bool loaded = !onlineId.isEmpty() && onlineId == comic.TAVID() && loadComic();
    if (!onlineId.isEmpty())
        updateSectionsOf(comic, onlineId, reply, queryType);
    return loaded;
}

void ComicReplyReader::updateSectionsOf(CBComic& paperback, const QString& onlineId,
                                        const XmlDocument& reply, int queryType) const
{
    ObjectContext* context = paperback.context();
    if (!context)
        return;
    for (CBComicStory* section : paperback.rankedStories()) {
        // The loop goes on after a match, so sections that share an id are all updated.
        if (section->TAVID() != onlineId)
            continue;
        section->setUpdatedFromCover(false);
        // Inserted without numbering: it never reaches the store, so it takes no running number.
        auto* temporary = dynamic_cast<CBComic*>(context->insertNewObject(u"Comic"));
        if (!temporary)
            return;
        // Goes through the same loading as a whole comic, so a section's values are read by the
        // same rules before they are copied across.
        loadFromDocument(*temporary, reply, queryType);
        section->updateFromComic(*temporary);
        // Deleted only after `updateFromComic` has read it, so that no temporary comic stays
        // behind in the context.
        context->deleteObject(*temporary);
    }
}

bool ComicReplyReader::loadWithReply(CBComic& comic, const QString& detailXML, int queryType,
                                     const DownloadedCovers& covers,
                                     bool overrideExistingValues) const
{
    // Asked before the load, which may give the comic its title.
    const bool wasUntitled = comic.isUntitled();
    bool loaded = false;
    {
        // The inner scope ends the override before the title steps below, and covers both the load
        // and the saving of the covers.
        const OverrideFlag flag(comic, overrideExistingValues);
        loaded = loadFromXML(comic, detailXML.toUtf8(), queryType);
        if (loaded) {
            comic.saveDownloadedCover(covers.front, 1);
            comic.saveDownloadedCover(covers.back, 2);
            comic.saveDownloadedCover(covers.preview, 3);
            // An add keeps the backdrop a series already has; an update replaces it.
            const CBSeries* series = comic.Series();
            // Looked up after the load, which can change the series. With query type 5 a backdrop
            // is saved only if the series has none; with other types it is saved in either case,
            // and without a series not at all.
            const bool seriesHasBackdrop = series && !series->Backdrop().isEmpty();
            if (series && !(queryType == 5 && seriesHasBackdrop))
                comic.saveDownloadedCover(covers.seriesBackdrop, CoverNames::SeriesBackdrop);
        }
    }
    // The backdrop's file goes whether or not it was used. The other three are removed here only
    // when the load failed, since on success they were handed to `saveDownloadedCover`.
    removeFile(covers.seriesBackdrop);
    if (!loaded) {
        removeFile(covers.front);
        removeFile(covers.back);
        removeFile(covers.preview);
    }
    if (wasUntitled)
        capitalizeAddedTitle(comic);
    // Comes after the capitalisation so that the sort title is made from the final title. One that
    // is already there is kept.
    if (!comic.Title().isEmpty() && comic.valueForKey(u"TitleSort").toString().isEmpty())
        comic.setValueForKey(u"TitleSort", Value(comic.theSortTitle()));
    return loaded;
}

} // namespace cv::model
