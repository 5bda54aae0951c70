/*
 * Fills a comic's section from one of three sources: another comic, an XML record, or the section
 * it was duplicated from. A comic only fills gaps, while a record's elements replace what the
 * section holds. Covers from a comic or a record pass through one routine that stores the image
 * and then the field naming it; a duplicate copies the file already stored. The colour's display
 * text is kept apart from the colour relation, so it has to be reloaded after the relation
 * changes.
 */
#include "model/entities/CBComicStory.h"

#include "foundation/CBString.h"
#include "foundation/EscapedStrings.h"
#include "foundation/XmlNode.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBLookupItemComic.h"
#include "model/entities/CBSeries.h"
#include "model/entities/CoverFiles.h"
#include "model/entities/CoverNames.h"
#include "model/entities/CoverPaths.h"
#include "model/entities/ImageFile.h"
#include "model/entities/RankedRecords.h"

#include <QFile>

#include <cmath>

namespace cv::model
{

// The key names registered here are the ones the rest of the class passes to `valueForKey` and
// `setValueForKey`, so a renamed key must change in both places. A derived value lists the keys it
// is computed from; a new input to `issueFull` belongs in that list too.
const ClassInfo& CBComicStory::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComicStory>(QStringLiteral("CBComicStory"), QStringLiteral("ComicStory"),
                                   &CBStory::staticClassInfo())
            .table(QStringLiteral("story"))
            .toOne(QStringLiteral("Comic"), &CBComicStory::m_comic, QStringLiteral("Comic"),
                   QStringLiteral("Stories"))
            .foreignKey(QStringLiteral("comic_id"))
            .attr(QStringLiteral("IssueNumber"), &CBComicStory::m_issueNumber)
            .attr(QStringLiteral("IssueExtension"), &CBComicStory::m_issueExtension)
            .attr(QStringLiteral("FrontCover"), &CBComicStory::m_frontCover)
            .attr(QStringLiteral("TAVID"), &CBComicStory::m_tavId)
            .toOne(QStringLiteral("Color"), &CBComicStory::m_color, QStringLiteral("Color"),
                   QStringLiteral("Stories"))
            .foreignKey(QStringLiteral("color_id"))
            .transient(QStringLiteral("colorString"), &CBComicStory::m_colorString)
            .derived(QStringLiteral("issueFull"), &CBComicStory::issueFull,
                     {QStringLiteral("IssueNumber"), QStringLiteral("IssueExtension")})
            .derived(QStringLiteral("frontCoverImageLocation"),
                     &CBComicStory::frontCoverImageLocation, {QStringLiteral("FrontCover")})
            .build();
    return *info;
}

CBComicStory* CBComicStory::createTPBStoryFromComic(const CBComic& comic, ObjectContext& context)
{
    auto* story = dynamic_cast<CBComicStory*>(
        CBItem::newObjectWithEntityName(QStringLiteral("ComicStory"), context));
    // A failed insert, or an object of another class, reaches this point as null and is returned
    // as such. The new section is filled but not yet attached to a comic.
    if (story)
        story->updateFromComic(comic);
    return story;
}

CBComic* CBComicStory::Comic() const
{
    return dynamic_cast<CBComic*>(valueForKey(u"Comic").toObject());
}

CBItem* CBComicStory::mainParent()
{
    return Comic();
}

void CBComicStory::loadTransients()
{
    CBStory::loadTransients();
    // The cast gives null when no colour is set, and the text then becomes empty instead of
    // keeping that of an earlier colour.
    const auto* color = dynamic_cast<const Reflectable*>(valueForKey(u"Color").toObject());
    m_colorString = color ? color->valueForKey(u"DisplayName").toString() : QString();
}

void CBComicStory::unloadTransients()
{
    m_colorString.clear();
    CBStory::unloadTransients();
}

QStringList CBComicStory::keyPathsNeedsObserving() const
{
    return {QStringLiteral("colorString"), QStringLiteral("seriesString"),
            QStringLiteral("userLookup1String"), QStringLiteral("userLookup2String")};
}

Value CBComicStory::issueFull() const
{
    // The format preference is passed as a callable, so `issueFullText` decides whether it is
    // looked up. Without an environment it yields nil.
    return issueFullText(m_issueNumber, m_issueExtension, [this] {
        const ModelEnvironment* env = environment();
        return env ? Value::fromVariant(
                         env->userDefault(QStringLiteral("kPreferencesIssueNumberFormat")))
                   : Value();
    });
}

QString CBComicStory::frontCoverImageLocation() const
{
    const ModelEnvironment* env = environment();
    if (!env || m_frontCover.isEmpty())
        return {};
    // The field holds a stored value, not a path to open; the current folder settings turn it into
    // a location.
    return CoverFiles(coverFolderSettings(*env)).location(m_frontCover);
}

QString CBComicStory::generateImageFileName() const
{
    // The title is part of the name, so a later title change alters the next generated name but
    // not the value already in `m_frontCover`.
    return CoverNames::imageFileName(m_uniqueId, QStringLiteral("sf"), m_title);
}

// Every failure returns before the field is assigned, so a section keeps its earlier cover when
// the new image can't be read or written.
bool CBComicStory::loadCoverFromFile(const QString& path)
{
    const ModelEnvironment* env = environment();
    if (!env || path.isEmpty())
        return false;
    // A path from a record may name anything; only a regular image file under the cap is taken.
    const std::optional<ImageFile> image = readImageFile(path);
    if (!image)
        return false;
    const QByteArray& data = image->bytes;
    const CoverFiles files(coverFolderSettings(*env));
    const ImageFolder folder = files.targetFolder();
    if (!CoverFiles::ensureFolder(folder.path))
        return false;
    // The result carries both the value to store and the bytes of a file that was overwritten.
    // Those bytes are kept only if they differ from the new ones; storing the same picture again
    // hands nothing to the keeper.
    const auto written = files.writeCover(data, folder, generateImageFileName());
    if (!written)
        return false;
    // The picture replaced may be the one a backup names: it waits beside the backups.
    if (RemovedCoverKeeper* keeper = env->removedCoverKeeper();
        keeper && written->previousBytes && *written->previousBytes != data)
        keeper->keepContent(written->removal, *written->previousBytes);
    // Assigned only now that the file exists, so the field never names a cover whose writing
    // failed.
    assign(&CBComicStory::m_frontCover, written->storedValue);
    m_updatedFromCover = true;
    return true;
}

namespace
{

bool isEmptyText(const Value& v)
{
    return v.isNil() || v.toString().isEmpty();
}

} // namespace

// Each step needs a value on the comic and a gap in the section. Values already set therefore win,
// and a second call with another comic fills only what is still missing.
void CBComicStory::updateFromComic(const CBComic& comic)
{
    // An identity of "0" counts as none, so it is not copied and the gap stays open for a later
    // source.
    if (!comic.tavID().isEmpty() && comic.tavID() != u"0" && m_tavId.isEmpty())
        assign(&CBComicStory::m_tavId, comic.tavID());
    if (!comic.IssueExtension().isEmpty() && m_issueExtension.isEmpty())
        assign(&CBComicStory::m_issueExtension, comic.IssueExtension());
    // The cast drops the fraction: a section number of 0 or 0.5 gives way to the comic's 12, while
    // 1.5 stays. On the comic's side only presence is tested, so its number 0 is copied.
    if (comic.IssueNumber() && (!m_issueNumber || qint64(*m_issueNumber) == 0))
        assign(&CBComicStory::m_issueNumber, comic.IssueNumber());
    // The result is ignored: a cover that can't be loaded doesn't stop the remaining fields from
    // being filled. The title is copied further down, so the file name uses the title the section
    // has at this point.
    if (!comic.FrontCover().isEmpty() && m_frontCover.isEmpty())
        loadCoverFromFile(comic.frontCoverImageLocation());
    for (const char* key : {"Title", "TitleSort", "SubTitle", "Plot", "Notes"}) {
        const QString k = QString::fromLatin1(key);
        const Value theirs = comic.valueForKey(k);
        if (!isEmptyText(theirs) && isEmptyText(valueForKey(k)))
            setValueForKey(k, theirs);
    }
    // Zero means unset for both numbers, on either side.
    for (const char* key : {"MyRating", "NumberOfPages"}) {
        const QString k = QString::fromLatin1(key);
        const Value theirs = comic.valueForKey(k);
        if (theirs.toInt() != 0 && valueForKey(k).toInt() == 0)
            setValueForKey(k, theirs);
    }
    for (const char* key : {"Color", "Series"}) {
        const QString k = QString::fromLatin1(key);
        const Value theirs = comic.valueForKey(k);
        if (theirs.toObject() && !valueForKey(k).toObject())
            setValueForKey(k, theirs);
    }
    ObjectContext* ctx = context();
    // All or nothing: a section with even one character of its own takes none from the comic.
    // Credits below follow the same rule independently.
    if (ctx && Characters().isEmpty()) {
        for (const Object* character : RankedRecords::byRank(comic.Characters())) {
            const auto* person =
                dynamic_cast<const Object*>(character->valueForKey(u"CharacterPerson").toObject());
            if (!person)
                continue;
            // The person is looked up by display name in the section's own context instead of
            // reusing the comic's pointer. Walking by rank adds them in the comic's order.
            if (auto* mine = CBItem::objectWithEntityNameAndProperty(
                    QStringLiteral("CharacterPerson"), QStringLiteral("DisplayName"),
                    person->valueForKey(u"DisplayName"), *ctx))
                addCharacter(mine);
        }
    }
    if (ctx && Creators().isEmpty()) {
        for (const Object* credit : RankedRecords::byRank(comic.Creators())) {
            const auto* person =
                dynamic_cast<const Object*>(credit->valueForKey(u"CreditPerson").toObject());
            if (!person)
                continue;
            // The role travels with the person, so someone credited on the comic in two roles
            // leads to two `addCredit` calls.
            if (auto* mine = CBItem::objectWithEntityNameAndProperty(
                    QStringLiteral("CreditPerson"), QStringLiteral("DisplayName"),
                    person->valueForKey(u"DisplayName"), *ctx))
                addCredit(mine, credit->valueForKey(u"RoleID").toInt());
        }
    }
    // The relations may have changed above, and the display texts derived from them must be
    // rebuilt.
    loadTransients();
}

// An absent element leaves its field alone, but one that is present replaces the current value; an
// empty extension element clears the extension.
void CBComicStory::parseStory(const XmlNode& element, const CBApplicationDelegate& metadata)
{
    const XmlNode color = element.selectLast(QStringLiteral("color/displayname"));
    if (color && context()) {
        if (CBItem* value = objectWithEntityNameAndProperty(
                QStringLiteral("Color"), QStringLiteral("DisplayName"),
                Value(EscapedStrings::stringByDecodingHTMLEntities(color.text())), *context()))
            setValueForKey(u"Color", Value(static_cast<Reflectable*>(value)));
    }
    // The item XML writes the section's issue and cover; reading them back keeps a paperback
    // whole when it moves between databases.
    if (const XmlNode number = element.selectLast(QStringLiteral("issuenr"))) {
        const QString text = EscapedStrings::stringByDecodingHTMLEntities(number.text()).trimmed();
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok && std::isfinite(value))
            assign(&CBComicStory::m_issueNumber, std::optional<double>(value));
    }
    if (const XmlNode extension = element.selectLast(QStringLiteral("issueext")))
        assign(&CBComicStory::m_issueExtension,
               EscapedStrings::stringByDecodingHTMLEntities(extension.text()));
    if (const XmlNode cover = element.selectLast(QStringLiteral("coverfront"))) {
        const QString path = CoverPaths::decodedRecordPath(cover.text());
        if (!path.isEmpty())
            loadCoverFromFile(CBString::removeFileString(path));
    }
    CBStory::parseStory(element, metadata);
}

void CBComicStory::didDuplicateFrom(const CBItem& source)
{
    CBStory::didDuplicateFrom(source);
    // The copy gets a file of its own, as a duplicated item does: a shared file would go with
    // whichever section is removed first.
    const ModelEnvironment* env = environment();
    if (env && !m_frontCover.isEmpty()) {
        const QString copy = CoverFiles(coverFolderSettings(*env)).duplicateCover(m_frontCover);
        // A null result means there is no new stored value, so the field keeps the one it has.
        if (!copy.isNull())
            assign(&CBComicStory::m_frontCover, copy);
    }
}

} // namespace cv::model
