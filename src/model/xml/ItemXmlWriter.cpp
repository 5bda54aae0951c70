/*
 * Turns one comic into a single XML element, appended piece by piece to a string the caller owns.
 * The export method writes the identity fields and then calls the section writers in a fixed
 * order, which is the order of the elements in the output. Values are read through the key table
 * in m_keys and mostly formatted by m_elements, while the helpers at the top settle member order
 * and line breaks. Credits and characters have one writer that serves both the comic and its
 * sections. The writer keeps one piece of changing state, a cache of issue runs by series, so
 * exporting many comics through one writer does that work once per series.
 */
#include "model/xml/ItemXmlWriter.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBCharacter.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBLink.h"
#include "model/entities/CBPerson.h"
#include "model/entities/CBSeries.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/RankedRecords.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace cv::model
{

namespace
{

using EscapedStrings::cdataEscapedXMLString;
using EscapedStrings::escapedXMLString;

// Members in ascending display name; equal names keep rank order (the input order).
// `person`, when given, names the member's person whose name counts.
std::vector<Object*> byDisplayName(std::vector<Object*> members, const ItemXmlKeys& keys,
                                   const ResolvedKey* person = nullptr)
{
    // A member whose person is missing gets an empty name, so it sorts ahead of the named ones and
    // is not dropped.
    const auto nameOf = [&keys, person](const Object* member) {
        const Reflectable* named = person ? person->object(*member) : member;
        return named ? keys.displayName.text(*named) : QString();
    };
    // The comparison is case-sensitive and ignores the locale: "Zed" comes before "adam". The sort
    // must stay stable, because callers pass members already ordered by rank or by id and rely on
    // that order for equal names.
    std::stable_sort(members.begin(), members.end(), [&nameOf](const Object* a, const Object* b) {
        return QString::compare(nameOf(a), nameOf(b)) < 0;
    });
    return members;
}

// Gives the members of an unordered relationship a repeatable order, so that the same data yields
// the same XML. Ids are compared as integers, so 9 comes before 10, which a text comparison would
// reverse.
std::vector<Object*> byUniqueID(const ObjectSet& members, const ItemXmlKeys& keys)
{
    std::vector<Object*> sorted(members.begin(), members.end());
    std::stable_sort(sorted.begin(), sorted.end(), [&keys](const Object* a, const Object* b) {
        return keys.uniqueID.value(*a).toInt() < keys.uniqueID.value(*b).toInt();
    });
    return sorted;
}

// The plot and notes: line breaks become "<br>" (one for a break already written as "<br>\n"),
// from the second character on, then the text goes into a CDATA section.
QString withBreakTags(const QString& text)
{
    // A text of one character or none has nothing after its first character to convert, so it goes
    // straight into the CDATA section.
    if (text.size() < 2)
        return cdataEscapedXMLString(text);
    QString rest = text.mid(1);
    // The two written-out breaks must be folded before the bare line feed is replaced; in the
    // other order a break tag followed by a line feed would come out as two breaks. The match
    // ignores case, so an upper-case BR is folded too. A text of "a", line feed, "b" ends as a and
    // b with one break tag between them.
    rest.replace(u"<br>\n"_s, u"<br>"_s, Qt::CaseInsensitive);
    rest.replace(u"<br/>\n"_s, u"<br>"_s, Qt::CaseInsensitive);
    rest.replace(u"\n"_s, u"<br>"_s);
    return cdataEscapedXMLString(text.left(1) + rest);
}

// Treats any non-zero number as on; a missing environment counts as off.
bool defaultIsOn(const ModelEnvironment* environment, const QString& key)
{
    return environment && environment->userDefault(key).toInt() != 0;
}

} // namespace

QString collectionStatusName(qint64 status)
{
    // The position in the array is the status number, so 0 gives "Not In Collection" and 2 gives
    // "In Collection". The order must not change, and a new status goes at the end with the array
    // size raised.
    static const std::array<QString, 5> kNames{u"Not In Collection"_s, u"Wanted"_s,
                                               u"In Collection"_s, u"For Sale"_s, u"On Order"_s};
    // The range is tested while the status is still signed; cast first, -1 would become a huge
    // index. A number outside 0 to 4 gives an empty name.
    return status >= 0 && status < qint64(kNames.size()) ? kNames[std::size_t(status)] : QString();
}

ItemXmlWriter::ItemXmlWriter(ItemXmlElements elements, Options options)
    : m_elements(std::move(elements))
    , m_options(options)
{
}

// Builds a writer from the user's defaults. With a null environment the three options set here
// stay off, the locale is the C locale and the time is the current UTC time. The neverLinkMark
// option is not set here and keeps its default, so a caller that needs it has to pass its own
// Options to the constructor.
ItemXmlWriter ItemXmlWriter::forEnvironment(const CBApplicationDelegate& metadata,
                                            const ModelEnvironment* environment)
{
    Options options;
    // This option and the preview art one need the stored value to be exactly 1, while the
    // have/want option accepts any non-zero number. A stored 2 therefore turns on just the
    // have/want runs.
    options.charactersAlphabetical =
        environment &&
        environment->userDefault(u"kPreferencesShowCharactersAlphabetical"_s).toInt() == 1;
    options.haveWantSeries = defaultIsOn(environment, u"kPreferencesShowHaveWantSeries"_s);
    options.previewArtBackground =
        environment && environment->userDefault(u"kPreferencesShowPreviewArt"_s).toInt() == 1;
    ItemXmlElements elements(metadata, environment ? environment->locale() : QLocale::c(),
                             environment ? environment->now() : QDateTime::currentDateTimeUtc());
    return ItemXmlWriter(std::move(elements), options);
}

QString ItemXmlWriter::toXMLString(const CBComic& comic) const
{
    QString xml;
    exportXMLToString(comic, xml);
    return xml;
}

// Appends to the string and never clears it, so a caller can collect several comics in one buffer
// or write its own wrapper first.
void ItemXmlWriter::exportXMLToString(const CBComic& comic, QString& xml) const
{
    xml += u"<comic>"_s;
    comic.userDefinedValues().exportUDFXMLToString(xml);
    // A stored flag always has a value; only a paperback says so, as a new comic says nothing.
    if (comic.IsTPB())
        ItemXmlElements::yesNoElement(xml, true, u"tradepaperback"_s);
    xml += u"<id>%1</id>"_s.arg(comic.uniqueID());
    xml += u"<index>%1</index>"_s.arg(comic.Index());
    // The cloud identity comes from the server; it is escaped like any other text.
    ItemXmlElements::textElementIfAny(xml, comic.NimboraHash(), u"hash"_s);
    writeMainSection(comic, xml);
    writeHaveWant(comic, xml);
    writeCollectionFields(comic, xml);
    writeLists(comic, xml);
    writeOnlineFields(comic, xml);
    writeDates(comic, xml);
    writeImages(comic, xml);
    xml += u"</comic>"_s;
}

void ItemXmlWriter::writeMainSection(const CBComic& comic, QString& xml) const
{
    xml += u"<mainsection>"_s;
    ItemXmlElements::textElementIfAny(xml, comic.Title(), u"title"_s);
    ItemXmlElements::textElementIfAny(xml, m_keys.titleSort.text(comic), u"titlesort"_s);
    ItemXmlElements::textElementIfAny(xml, comic.SubTitle(), u"subtitle"_s);
    for (const auto& [key, name] :
         {std::pair{&m_keys.plot, u"plot"_s}, {&m_keys.notes, u"notes"_s}}) {
        // The text leaves withBreakTags as a finished CDATA section, so it has to go through
        // rawElement; escaping it a second time would show the CDATA markers as text.
        const QString text = key->text(comic);
        if (!text.isEmpty())
            ItemXmlElements::rawElement(xml, name, withBreakTags(text));
    }
    // The rating is written even when it is 0, whereas a page count of 0 leaves its element out.
    // In a section both are left out at 0.
    xml += u"<myrating>%1</myrating>"_s.arg(m_keys.myRating.value(comic).toInt());
    if (const qint64 pages = m_keys.numberOfPages.value(comic).toInt(); pages != 0)
        xml += u"<pagecount>%1</pagecount>"_s.arg(pages);
    ItemXmlElements::textElementIfAny(xml, m_keys.userText1.text(comic), u"usertext1"_s);
    ItemXmlElements::textElementIfAny(xml, m_keys.userText2.text(comic), u"usertext2"_s);
    m_elements.pickListElement(xml, m_keys.userLookup1.object(comic), u"userlookup1"_s);
    m_elements.pickListElement(xml, m_keys.userLookup2.object(comic), u"userlookup2"_s);
    writeCredits(comic, xml);
    writeCharacters(comic, m_options.charactersAlphabetical, xml);
    if (const CBSeries* series = comic.Series())
        m_elements.seriesElement(xml, *series);
    m_elements.pickListElement(xml, m_keys.color.object(comic), u"color"_s);
    xml += u"</mainsection>"_s;
}

void ItemXmlWriter::writeCredits(const Reflectable& owner, QString& xml) const
{
    xml += u"<credits>"_s;
    // The credits element is written even when the owner has no creators. Members of another type
    // are skipped by the cast.
    for (const Object* member : RankedRecords::byRank(m_keys.creators.members(owner))) {
        if (const auto* credit = dynamic_cast<const CBCreator*>(member))
            m_elements.creditElement(xml, *credit);
    }
    xml += u"</credits>"_s;
}

void ItemXmlWriter::writeCharacters(const Reflectable& owner, bool byName, QString& xml) const
{
    // Ranking comes first even when names decide the order, because the later name sort is stable:
    // two characters with the same name stay in rank order.
    std::vector<Object*> members = RankedRecords::byRank(m_keys.characters.members(owner));
    if (byName)
        members = byDisplayName(std::move(members), m_keys, &m_keys.characterPerson);
    xml += u"<characters>"_s;
    for (const Object* member : members) {
        if (const auto* character = dynamic_cast<const CBCharacter*>(member))
            m_elements.characterElement(xml, *character);
    }
    xml += u"</characters>"_s;
}

// Writes which issues of the comic's series are owned and which are wanted. The runs cover the
// whole series, not just this comic, so each comic of a series gets the same two texts. Nothing is
// written when the option is off or the comic has no series.
void ItemXmlWriter::writeHaveWant(const CBComic& comic, QString& xml) const
{
    const CBSeries* series = comic.Series();
    if (!m_options.haveWantSeries || !series)
        return;
    // Without the cache, exporting a series of 200 comics would walk its 200 members 200 times,
    // 40,000 visits in place of 200. The entry is found by the series pointer and is not refreshed
    // here: issues changed after the first comic of a series was written do not show up in later
    // ones. Use a new writer for each export, and keep the series alive while the writer is in
    // use. The map grows although the method is const.
    auto cached = m_seriesRuns.find(series);
    if (cached == m_seriesRuns.end()) {
        QStringList have;
        QStringList wanted;
        for (const Object* member : byUniqueID(m_keys.seriesItems.members(*series), m_keys)) {
            const auto* item = dynamic_cast<const CBComic*>(member);
            if (!item)
                continue;
            // Passes both lists along, so one call can sort the item into either of them.
            CBComic::determineHaveOrWant(*item, have, wanted, m_keys.issueNumber.value(*item),
                                         item->IssueExtension());
            // A paperback also stands for the issues it collects, so its sections are counted
            // under their own issue numbers and extensions. They are judged by the status of the
            // paperback, as the item handed over is still the comic.
            if (!item->IsTPB())
                continue;
            for (const CBComicStory* section : item->rankedStories())
                CBComic::determineHaveOrWant(*item, have, wanted,
                                             m_keys.issueNumber.value(*section),
                                             section->IssueExtension());
        }
        const auto runs = [](const QStringList& entries) {
            // An empty list becomes an empty string, which the checks at the end use to leave the
            // element out. The empty pair is cached as well, so a series without runs is not
            // walked again.
            return entries.isEmpty() ? QString() : CBComic::generateSequences(entries).join(u", ");
        };
        cached = m_seriesRuns.emplace(series, std::pair{runs(have), runs(wanted)}).first;
    }
    const auto& [have, wanted] = cached->second;
    if (!have.isEmpty())
        ItemXmlElements::textElement(xml, have, u"collectionseriesissues"_s);
    if (!wanted.isEmpty())
        ItemXmlElements::textElement(xml, wanted, u"wantseriesissues"_s);
}

void ItemXmlWriter::writeCollectionFields(const CBComic& comic, QString& xml) const
{
    // Both values go into one arg call, which fills the places in a single pass; with two chained
    // calls, a "%2" inside the list id would be replaced by the status name. The name needs no
    // escaping because it comes from the fixed table, and it is empty for an unknown status.
    xml += u"<collectionstatus listid=\"%1\">%2</collectionstatus>"_s.arg(
        escapedXMLString(comic.CollectionStatusToXML()),
        collectionStatusName(comic.CollectionStatus()));
    if (m_keys.rare.value(comic).toBool())
        ItemXmlElements::yesNoElement(xml, true, u"rare"_s);
    m_elements.pickListElement(xml, m_keys.format.object(comic), u"format"_s);
    m_elements.publisherElement(xml, m_keys.publisher.object(comic), u"publisher"_s);
    for (const auto& [key, name] : {std::pair{&m_keys.printedBy, u"printedby"_s},
                                    {&m_keys.country, u"country"_s},
                                    {&m_keys.language, u"language"_s},
                                    {&m_keys.store, u"store"_s}})
        m_elements.pickListElement(xml, key->object(comic), name);
    for (const auto& [key, name] : {std::pair{&m_keys.purchasePrice, u"purchaseprice"_s},
                                    {&m_keys.currentValue, u"currentprice"_s},
                                    {&m_keys.coverPrice, u"coverprice"_s}}) {
        // An amount of zero or less counts as not set and writes neither element. Otherwise the
        // price appears twice: as currency text for display, and under the same name with "float"
        // added, as a plain number. A cover price of 3.5 gives coverpricefloat the text 3.50, with
        // a point in any locale.
        const double amount = key->value(comic).toDouble();
        if (amount <= 0)
            continue;
        ItemXmlElements::textElement(xml, m_elements.currencyText(amount), name);
        xml += u"<%1float>%2</%1float>"_s.arg(name, QString::number(amount, 'f', 2));
    }
    m_elements.dateElement(xml, m_keys.purchaseYear.value(comic), m_keys.purchaseMonth.value(comic),
                           m_keys.purchaseDay.value(comic), u"purchasedate"_s);
    m_elements.pickListElement(xml, m_keys.condition.object(comic), u"condition"_s);
    m_elements.personElement(xml, dynamic_cast<const CBPerson*>(m_keys.owner.object(comic)),
                             u"owner"_s);
    // Tests whether a number is present, not its value, so an issue numbered 0 is still written.
    if (const auto number = comic.IssueNumber())
        xml += u"<issuenr>%1</issuenr>"_s.arg(ItemXmlElements::numberText(*number));
    m_elements.dateElement(xml, m_keys.publicationYear.value(comic),
                           m_keys.publicationMonth.value(comic), m_keys.publicationDay.value(comic),
                           u"publicationdate"_s);
    ItemXmlElements::textElementIfAny(xml, comic.getBarcode(), u"isbn"_s);
    m_elements.pickListElement(xml, m_keys.location.object(comic), u"location"_s);
}

void ItemXmlWriter::writeLists(const CBComic& comic, QString& xml) const
{
    xml += u"<genres>"_s;
    // Two sorts in a row: by id first, then by name. As the second is stable, entries with equal
    // names stay in id order. Tags are ordered the same way.
    for (const Object* genre :
         byDisplayName(byUniqueID(m_keys.genres.members(comic), m_keys), m_keys))
        m_elements.pickListElement(xml, genre, u"genre"_s);
    xml += u"</genres><tags>"_s;
    for (const Object* tag : byDisplayName(byUniqueID(m_keys.tags.members(comic), m_keys), m_keys))
        m_elements.tagElement(xml, tag, u"tag"_s);
    xml += u"</tags><links>"_s;
    // Online links come before local ones, each group in its own rank order. The flag tells
    // linkElement which group a link belongs to, since both share one element list.
    for (const auto& [relationship, isLocal] :
         {std::pair{&m_keys.onlineLinks, false}, {&m_keys.localLinks, true}}) {
        for (const Object* member : RankedRecords::byRank(relationship->members(comic))) {
            if (const auto* link = dynamic_cast<const CBLink*>(member))
                m_elements.linkElement(xml, *link, isLocal);
        }
    }
    xml += u"</links>"_s;
    // The lastmodified element is written even without a valid edit date, with its date left
    // empty. The quotes in the pattern keep the separators literal: 5 March 2024 at 14:07:09 gives
    // 05-03-2024 14:07:09.
    const QDateTime edited = m_keys.lastEditDate.value(comic).toDateTime();
    xml += u"<lastmodified><date>%1</date></lastmodified>"_s.arg(
        edited.isValid() ? edited.toString(u"dd'-'MM'-'yyyy' 'HH':'mm':'ss"_s) : QString());
    const QString thumb = comic.frontCoverImageLocation();
    // The thumbnail is the front cover's path. A comic without one still gets the element, but
    // empty.
    if (thumb.isEmpty())
        xml += u"<thumbfilepath/>"_s;
    else
        ItemXmlElements::textElement(xml, thumb, u"thumbfilepath"_s);
    const std::vector<CBComicStory*> sections = comic.rankedStories();
    // Unlike genres, tags and links, the sections wrapper is left out when there is nothing to put
    // in it.
    if (!sections.empty()) {
        xml += u"<sections>"_s;
        for (const CBComicStory* section : sections)
            writeSection(*section, xml);
        xml += u"</sections>"_s;
    }
    for (const auto& [key, name] : {std::pair{&m_keys.age, u"age"_s},
                                    {&m_keys.seriesGroup, u"seriesgroup"_s},
                                    {&m_keys.edition, u"edition"_s}})
        m_elements.pickListElement(xml, key->object(comic), name);
    ItemXmlElements::textElementIfAny(xml, comic.IssueExtension(), u"issueext"_s);
    ItemXmlElements::textElementIfAny(xml, comic.issueFull().toString(), u"issue"_s);
}

void ItemXmlWriter::writeOnlineFields(const CBComic& comic, QString& xml) const
{
    xml += u"<quantity>%1</quantity>"_s.arg(m_keys.quantity.value(comic).toInt());
    // The never-link mark is written as it stands when the option asks for it and the comic
    // carries it. In every other case the id goes through checkedTavID, including a marked comic
    // when the option is off.
    const bool neverLink = m_options.neverLinkMark && comic.TAVID() == kNeverLinkTavID;
    ItemXmlElements::textElement(xml, neverLink ? QString(kNeverLinkTavID) : comic.checkedTavID(),
                                 u"bpcomicid"_s);
    xml += u"<bpcomiclastreceivedrevision>%1</bpcomiclastreceivedrevision>"_s.arg(
        m_keys.lastRevision.value(comic).toInt());
    const CBSeries* series = comic.Series();
    // A comic without a series writes 0 here, so the element is present either way.
    xml += u"<bpseriesid>%1</bpseriesid>"_s.arg(series ? series->TavID() : 0);
    // Written for false as well as true, unlike rare and readit, which appear just when they are
    // set.
    ItemXmlElements::yesNoElement(xml, m_keys.wraparoundCover.value(comic).toBool(),
                                  u"wraparoundcover"_s);
    // The one letter serves as both display name and sort name. The whole group is left out when
    // there is no series or its letter is empty.
    if (const QString letter = series ? series->firstLetter() : QString(); !letter.isEmpty()) {
        xml += u"<seriefirstletter>"_s;
        ItemXmlElements::textElement(xml, letter, u"displayname"_s);
        ItemXmlElements::textElement(xml, letter, u"sortname"_s);
        xml += u"</seriefirstletter>"_s;
    }
    ItemXmlElements::textElementIfAny(xml, comic.fullTitleString(), u"fulltitle"_s);
    ItemXmlElements::textElementIfAny(xml, comic.allCreatorsString(), u"allcreators"_s);
    for (const auto& [key, name] : {std::pair{&m_keys.crossover, u"crossover"_s},
                                    {&m_keys.storyArc, u"storyarc"_s},
                                    {&m_keys.imprint, u"imprint"_s}})
        m_elements.pickListElement(xml, key->object(comic), name);
}

void ItemXmlWriter::writeDates(const CBComic& comic, QString& xml) const
{
    const QDateTime submitted = m_keys.lastSubmissionDate.value(comic).toDateTime();
    // The submission date is stored as one date and time, while dateElement takes year, month and
    // day as separate values. This splits it into texts, so 5 March 2024 becomes "2024", "03" and
    // "05". An invalid date gives three empty values in place of texts.
    const auto part = [&submitted](const QString& pattern) {
        return submitted.isValid() ? Value(submitted.toString(pattern)) : Value();
    };
    m_elements.dateElement(xml, part(u"yyyy"_s), part(u"MM"_s), part(u"dd"_s), u"submissiondate"_s);
    m_elements.dateElement(xml, m_keys.releaseYear.value(comic), m_keys.releaseMonth.value(comic),
                           m_keys.releaseDay.value(comic), u"releasedate"_s);
    m_elements.dateElement(xml, m_keys.readYear.value(comic), m_keys.readMonth.value(comic),
                           m_keys.readDay.value(comic), u"readingdate"_s);
    if (m_keys.readIt.value(comic).toBool())
        ItemXmlElements::yesNoElement(xml, true, u"readit"_s);
    if (const qint64 times = m_keys.readTimes.value(comic).toInt(); times != 0)
        xml += u"<readtimes>%1</readtimes>"_s.arg(times);
}

void ItemXmlWriter::writeImages(const CBComic& comic, QString& xml) const
{
    // Writes an image element for a path that is set and nothing for an empty one, so the calls
    // below need no checks of their own.
    const auto timed = [this, &xml](const QString& path, const QString& name) {
        if (!path.isEmpty())
            ItemXmlElements::rawElement(xml, name, m_elements.timedFileUrl(path));
    };
    const auto background = [&xml](const QString& path) {
        xml +=
            u"<backgroundbackdrop>"_s + ItemXmlElements::fileUrl(path) + u"</backgroundbackdrop>"_s;
    };
    timed(comic.frontCoverImageLocation(), u"coverfront"_s);
    timed(comic.backCoverImageLocation(), u"coverback"_s);
    const QString preview = comic.previewArtImageLocation();
    timed(preview, u"previewart"_s);
    const QString backdrop = comic.backdropImageLocation();
    const QString seriesBackdrop = comic.seriesBackdropImageLocation();
    // At most one background is written, by priority: the comic's own backdrop, then its preview
    // art if the option allows it, then the backdrop of the series. With preview art present but
    // the option off, the choice falls through to the series. The previewart element itself does
    // not depend on the option.
    if (!backdrop.isEmpty()) {
        timed(backdrop, u"backdrop"_s);
        timed(backdrop, u"backdropurl"_s);
        background(backdrop);
    } else if (!preview.isEmpty() && m_options.previewArtBackground) {
        background(preview);
    } else if (!seriesBackdrop.isEmpty()) {
        background(seriesBackdrop);
    }
}

// Writes one section of a comic, reusing the element names of the comic itself, such as title,
// issuenr and plot. A reader must therefore take the parent element into account to tell the two
// apart.
void ItemXmlWriter::writeSection(const CBComicStory& section, QString& xml) const
{
    xml += u"<section>"_s;
    section.userDefinedValues().exportUDFXMLToString(xml);
    if (const auto number = section.IssueNumber())
        xml += u"<issuenr>%1</issuenr>"_s.arg(ItemXmlElements::numberText(*number));
    ItemXmlElements::textElementIfAny(xml, section.IssueExtension(), u"issueext"_s);
    ItemXmlElements::textElementIfAny(xml, section.Title(), u"title"_s);
    ItemXmlElements::textElementIfAny(xml, section.issueFull().toString(), u"issue"_s);
    ItemXmlElements::textElementIfAny(xml, m_keys.subTitle.text(section), u"subtitle"_s);
    for (const auto& [key, name] :
         {std::pair{&m_keys.plot, u"plot"_s}, {&m_keys.notes, u"notes"_s}}) {
        const QString text = key->text(section);
        // Plot and notes of a section keep their line feeds; the conversion to break tags is
        // applied just to those of the comic.
        if (!text.isEmpty())
            ItemXmlElements::rawElement(xml, name, cdataEscapedXMLString(text));
    }
    // Numbers of a section are written when they are set; 0 is the unset value of a stored one.
    if (const qint64 rating = m_keys.myRating.value(section).toInt(); rating != 0)
        xml += u"<myrating>%1</myrating>"_s.arg(rating);
    // A start page must be above 0 to be written, while the rating and page count are tested for
    // being non-zero.
    if (const qint64 start = m_keys.startPage.value(section).toInt(); start > 0)
        xml += u"<startpage>%1</startpage>"_s.arg(start);
    if (const qint64 pages = m_keys.numberOfPages.value(section).toInt(); pages != 0)
        xml += u"<pagecount>%1</pagecount>"_s.arg(pages);
    ItemXmlElements::textElementIfAny(xml, m_keys.userText1.text(section), u"usertext1"_s);
    ItemXmlElements::textElementIfAny(xml, m_keys.userText2.text(section), u"usertext2"_s);
    m_elements.pickListElement(xml, m_keys.userLookup1.object(section), u"userlookup1"_s);
    m_elements.pickListElement(xml, m_keys.userLookup2.object(section), u"userlookup2"_s);
    const QString cover = section.frontCoverImageLocation();
    if (!cover.isEmpty())
        xml += u"<coverfront>"_s + m_elements.timedFileUrl(cover) + u"</coverfront>"_s;
    writeCredits(section, xml);
    // Characters of a section stay in rank order whatever the alphabetical option says.
    writeCharacters(section, false, xml);
    if (const CBSeries* series = section.Series())
        m_elements.seriesElement(xml, *series);
    m_elements.pickListElement(xml, m_keys.color.object(section), u"color"_s);
    xml += u"</section>"_s;
}

} // namespace cv::model
