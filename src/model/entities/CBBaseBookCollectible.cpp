/*
 * Describes the stored, text and derived members of a book-like collectible to the model, computes
 * its display and sort texts, and fills it from the XML of a metadata reply. staticClassInfo()
 * binds the names that the rest of the code looks up through propertyNamed() and valueForKey().
 * The parse methods are reached as operations with an XmlNode, and most of them ask
 * shouldOverrideExistingValues() before replacing what is stored. Related names are also held as
 * plain texts, which loadTransients() copies from the relationships, so it has to run again after
 * those change in bulk, as didDuplicateFrom() does.
 */
#include "model/entities/CBBaseBookCollectible.h"

#include "foundation/CBDebugger.h"
#include "foundation/CBTAvUtils.h"
#include "foundation/EscapedStrings.h"
#include "foundation/XmlNode.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/core/XmlNodeValue.h"
#include "model/entities/CBLink.h"
#include "model/entities/CBLookupItemComic.h"
#include "model/entities/CBPublisher.h"
#include "model/entities/CBSeries.h"
#include "model/entities/CoverFiles.h"
#include "model/entities/FieldUpdateDecision.h"
#include "model/entities/ItemDateTexts.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/RankedRecords.h"
#include "registry/CBApplicationDelegate.h"

#include <QTimeZone>
#include <QUrl>

namespace cv::model
{

// The table is built on the first call and shared from then on. A modifier such as foreignKey,
// orderedBy, indexed or lazy belongs to the member declared just before it, so a new member must
// not be put between the two. Creators, characters and links cascade because they are records of
// one comic, while genres go through a join table and are shared between comics. The key lists of
// derived members name the stored members their methods read. The operations parseCredits: and
// parseCharacters: are bound to the OfLoad methods, which find the metadata themselves.
const ClassInfo& CBBaseBookCollectible::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBBaseBookCollectible>(QStringLiteral("CBBaseBookCollectible"), QString(),
                                            &CBCollectible::staticClassInfo())
            .abstract()
            .toOne(QStringLiteral("Series"), &CBBaseBookCollectible::m_series,
                   QStringLiteral("Series"), QStringLiteral("BaseBookCollectibles"))
            .foreignKey(QStringLiteral("series_id"))
            .toOne(QStringLiteral("Publisher"), &CBBaseBookCollectible::m_publisher,
                   QStringLiteral("Publisher"), QStringLiteral("BaseBookCollectibles"))
            .foreignKey(QStringLiteral("publisher_id"))
            .toOne(QStringLiteral("Edition"), &CBBaseBookCollectible::m_edition,
                   QStringLiteral("Edition"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("edition_id"))
            .toOne(QStringLiteral("Format"), &CBBaseBookCollectible::m_format,
                   QStringLiteral("Format"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("format_id"))
            .toOne(QStringLiteral("PrintedBy"), &CBBaseBookCollectible::m_printedBy,
                   QStringLiteral("PrintedBy"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("printed_by_id"))
            .toOne(QStringLiteral("Country"), &CBBaseBookCollectible::m_country,
                   QStringLiteral("Country"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("country_id"))
            .toOne(QStringLiteral("Language"), &CBBaseBookCollectible::m_language,
                   QStringLiteral("Language"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("language_id"))
            .toOne(QStringLiteral("Location"), &CBBaseBookCollectible::m_location,
                   QStringLiteral("Location"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("location_id"))
            .toOne(QStringLiteral("Store"), &CBBaseBookCollectible::m_store,
                   QStringLiteral("Store"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("store_id"))
            .toOne(QStringLiteral("Condition"), &CBBaseBookCollectible::m_condition,
                   QStringLiteral("Condition"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("condition_id"))
            .toMany(QStringLiteral("Genres"), &CBBaseBookCollectible::m_genres,
                    QStringLiteral("Genre"), QStringLiteral("Comics"))
            .manyToMany(QStringLiteral("comic_genre"))
            .toMany(QStringLiteral("Creators"), &CBBaseBookCollectible::m_creators,
                    QStringLiteral("Creator"), QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toMany(QStringLiteral("Characters"), &CBBaseBookCollectible::m_characters,
                    QStringLiteral("Character"), QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toMany(QStringLiteral("OnlineLinks"), &CBBaseBookCollectible::m_onlineLinks,
                    QStringLiteral("OnlineLink"), QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toMany(QStringLiteral("LocalLinks"), &CBBaseBookCollectible::m_localLinks,
                    QStringLiteral("LocalLink"), QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .attr(QStringLiteral("ISBN"), &CBBaseBookCollectible::m_isbn)
            .attr(QStringLiteral("IssueNumber"), &CBBaseBookCollectible::m_issueNumber)
            .indexed()
            .attr(QStringLiteral("SubTitle"), &CBBaseBookCollectible::m_subTitle)
            .attr(QStringLiteral("Plot"), &CBBaseBookCollectible::m_plot)
            .lazy()
            .attr(QStringLiteral("CoverPrice"), &CBBaseBookCollectible::m_coverPrice)
            .attr(QStringLiteral("NumberOfPages"), &CBBaseBookCollectible::m_numberOfPages)
            .attr(QStringLiteral("PublicationYear"), &CBBaseBookCollectible::m_publicationYear)
            .attr(QStringLiteral("PublicationMonth"), &CBBaseBookCollectible::m_publicationMonth)
            .attr(QStringLiteral("PublicationDay"), &CBBaseBookCollectible::m_publicationDay)
            .attr(QStringLiteral("ReadYear"), &CBBaseBookCollectible::m_readYear)
            .attr(QStringLiteral("ReadMonth"), &CBBaseBookCollectible::m_readMonth)
            .attr(QStringLiteral("ReadDay"), &CBBaseBookCollectible::m_readDay)
            .attr(QStringLiteral("ReadIt"), &CBBaseBookCollectible::m_readIt)
            .attr(QStringLiteral("ReadTimes"), &CBBaseBookCollectible::m_readTimes)
            .attr(QStringLiteral("Rare"), &CBBaseBookCollectible::m_rare)
            .attr(QStringLiteral("Backdrop"), &CBBaseBookCollectible::m_backdrop)
            .transient(QStringLiteral("seriesString"), &CBBaseBookCollectible::m_seriesString)
            .transient(QStringLiteral("editionString"), &CBBaseBookCollectible::m_editionString)
            .transient(QStringLiteral("publisherString"), &CBBaseBookCollectible::m_publisherString)
            .transient(QStringLiteral("formatString"), &CBBaseBookCollectible::m_formatString)
            .transient(QStringLiteral("printedbyString"), &CBBaseBookCollectible::m_printedbyString)
            .transient(QStringLiteral("countryString"), &CBBaseBookCollectible::m_countryString)
            .transient(QStringLiteral("languageString"), &CBBaseBookCollectible::m_languageString)
            .transient(QStringLiteral("locationString"), &CBBaseBookCollectible::m_locationString)
            .transient(QStringLiteral("storeString"), &CBBaseBookCollectible::m_storeString)
            .transient(QStringLiteral("conditionString"), &CBBaseBookCollectible::m_conditionString)
            .derived(QStringLiteral("readItYesNo"), &CBBaseBookCollectible::readItYesNo,
                     {QStringLiteral("ReadIt")})
            .derived(QStringLiteral("allCharacterString"),
                     &CBBaseBookCollectible::allCharacterString, {QStringLiteral("Characters")})
            .derived(QStringLiteral("allCharacterStringSort"),
                     &CBBaseBookCollectible::allCharacterStringSort, {QStringLiteral("Characters")})
            .derived(QStringLiteral("genresString"), &CBBaseBookCollectible::genresString,
                     {QStringLiteral("Genres")})
            .derived(QStringLiteral("genresStringSort"), &CBBaseBookCollectible::genresStringSort,
                     {QStringLiteral("Genres")})
            .derived(QStringLiteral("allLinks"), &CBBaseBookCollectible::allLinks,
                     {QStringLiteral("OnlineLinks")})
            .derived(QStringLiteral("publicationDateString"),
                     &CBBaseBookCollectible::publicationDateString,
                     {QStringLiteral("PublicationYear"), QStringLiteral("PublicationMonth"),
                      QStringLiteral("PublicationDay")})
            .derived(QStringLiteral("readingDateString"), &CBBaseBookCollectible::readingDateString,
                     {QStringLiteral("ReadYear"), QStringLiteral("ReadMonth"),
                      QStringLiteral("ReadDay")})
            .derived(QStringLiteral("publicationDateSortString"),
                     &CBBaseBookCollectible::publicationDateSortString,
                     {QStringLiteral("PublicationYear"), QStringLiteral("PublicationMonth"),
                      QStringLiteral("PublicationDay")})
            .derived(QStringLiteral("readingDateSortString"),
                     &CBBaseBookCollectible::readingDateSortString,
                     {QStringLiteral("ReadYear"), QStringLiteral("ReadMonth"),
                      QStringLiteral("ReadDay")})
            .derived(QStringLiteral("publicationDate"), &CBBaseBookCollectible::publicationDate,
                     {QStringLiteral("PublicationYear"), QStringLiteral("PublicationMonth"),
                      QStringLiteral("PublicationDay")})
            .derived(QStringLiteral("readingDate"), &CBBaseBookCollectible::readingDate,
                     {QStringLiteral("ReadYear"), QStringLiteral("ReadMonth"),
                      QStringLiteral("ReadDay")})
            .derived(QStringLiteral("xmlPublicationDate"),
                     &CBBaseBookCollectible::xmlPublicationDate)
            .derived(QStringLiteral("xmlReadingDate"), &CBBaseBookCollectible::xmlReadingDate)
            .derived(QStringLiteral("backdropImageLocation"),
                     &CBBaseBookCollectible::backdropImageLocation)
            .derived(QStringLiteral("seriesBackdropImageLocation"),
                     &CBBaseBookCollectible::seriesBackdropImageLocation)
            .op(QStringLiteral("creatorStringWithRoleID:"),
                &CBBaseBookCollectible::creatorStringWithRoleID)
            .op(QStringLiteral("creatorStringSortWithRoleID:"),
                &CBBaseBookCollectible::creatorStringSortWithRoleID)
            .op(QStringLiteral("getBarcode"), &CBBaseBookCollectible::getBarcode)
            .op(QStringLiteral("parseIssueNumber:"), &CBBaseBookCollectible::parseIssueNumber)
            .op(QStringLiteral("parseCoverPrice:"), &CBBaseBookCollectible::parseCoverPrice)
            .op(QStringLiteral("parseRare:"), &CBBaseBookCollectible::parseRare)
            .op(QStringLiteral("parseGenres:"), &CBBaseBookCollectible::parseGenres)
            .op(QStringLiteral("parseSeries:"), &CBBaseBookCollectible::parseSeries)
            .op(QStringLiteral("parseLink:"), &CBBaseBookCollectible::parseLink)
            .op(QStringLiteral("parseCredits:"), &CBBaseBookCollectible::parseCreditsOfLoad)
            .op(QStringLiteral("parseCharacters:"), &CBBaseBookCollectible::parseCharactersOfLoad)
            .op(QStringLiteral("parseUserLookup1:"), &CBBaseBookCollectible::parseUserLookup1)
            .op(QStringLiteral("parseUserLookup2:"), &CBBaseBookCollectible::parseUserLookup2)
            .op(QStringLiteral("parseUserText1:"), &CBBaseBookCollectible::parseUserText1)
            .op(QStringLiteral("parseUserText2:"), &CBBaseBookCollectible::parseUserText2)
            .build();
    return *info;
}

// Each row ties a text member to its transient name and to the relationship it is taken from. Both
// names have to match the ones given in staticClassInfo(), as they are looked up as strings. A new
// pick-list text needs a row here, or it is neither loaded, cleared nor observed by the three
// methods below.
const std::vector<CBBaseBookCollectible::TransientText>& CBBaseBookCollectible::transientTexts()
{
    static const std::vector<TransientText> texts{
        {&CBBaseBookCollectible::m_seriesString, "seriesString", "Series"},
        {&CBBaseBookCollectible::m_editionString, "editionString", "Edition"},
        {&CBBaseBookCollectible::m_publisherString, "publisherString", "Publisher"},
        {&CBBaseBookCollectible::m_formatString, "formatString", "Format"},
        {&CBBaseBookCollectible::m_printedbyString, "printedbyString", "PrintedBy"},
        {&CBBaseBookCollectible::m_countryString, "countryString", "Country"},
        {&CBBaseBookCollectible::m_languageString, "languageString", "Language"},
        {&CBBaseBookCollectible::m_locationString, "locationString", "Location"},
        {&CBBaseBookCollectible::m_storeString, "storeString", "Store"},
        {&CBBaseBookCollectible::m_conditionString, "conditionString", "Condition"},
    };
    return texts;
}

void CBBaseBookCollectible::loadTransients()
{
    // Loading is no edit: the texts are filled without change reports or undo steps. Every
    // fetched item loads them, so the relationships are found once, not by name each time.
    static const std::vector<const PropertyInfo*> relationships = [] {
        // The list is built in the order of transientTexts(), so that index i means the same row
        // in both; the loop below depends on this.
        std::vector<const PropertyInfo*> list;
        for (const TransientText& t : transientTexts())
            list.push_back(staticClassInfo().property(QString::fromLatin1(t.relationship)));
        return list;
    }();
    const auto& texts = transientTexts();
    // A reload mostly finds each text current: a text is taken only when it differs, so that the
    // reload of every comic an edit opens on writes nothing and counts no holders of the names.
    for (size_t i = 0; i < texts.size(); ++i) {
        // sharesBlockWith() compares the shared storage and not the characters, which keeps the
        // check cheap for each of the ten texts. The name is held by reference, so a holder is
        // added only when the text is really assigned.
        const InternedText& name = PickListValue::sharedDisplayNameOf(toOne(*relationships[i]));
        if (!(this->*texts[i].text).sharesBlockWith(name))
            this->*texts[i].text = name;
    }
    CBCollectible::loadTransients();
}

// Clears the members directly, as loadTransients() fills them, and not through assign(). The
// relationships stay as they are, so a later loadTransients() can bring the texts back.
void CBBaseBookCollectible::unloadTransients()
{
    for (const TransientText& t : transientTexts())
        (this->*t.text).clear();
    CBCollectible::unloadTransients();
}

// The transient names are added after the keys of the base class, so an override further down
// should extend this list in the same way and not replace it.
QStringList CBBaseBookCollectible::keyPathsNeedsObserving() const
{
    QStringList keys;
    for (const TransientText& t : transientTexts())
        keys << QString::fromLatin1(t.key);
    return CBCollectible::keyPathsNeedsObserving() + keys;
}

// Goes through assign(), unlike loadTransients(), because here the text is being edited and not
// loaded. The Series relationship is not set here; that is the work of setSeries().
void CBBaseBookCollectible::setSeriesString(const QString& text)
{
    assign(&CBBaseBookCollectible::m_seriesString, text);
}

// --- Stored values ----------------------------------------------------------------------------

CBSeries* CBBaseBookCollectible::Series() const
{
    // The cast gives null when no series is set, and callers such as seriesBackdropImageLocation()
    // and parseSeries() test for that.
    return dynamic_cast<CBSeries*>(valueForKey(u"Series").toObject());
}

// A null series is allowed and clears the relationship; parseSeries() uses this when the reply
// names no series.
void CBBaseBookCollectible::setSeries(CBSeries* series)
{
    setValueForKey(u"Series", Value(static_cast<Reflectable*>(series)));
}

// An empty optional means that there is no issue number, which is different from issue 0.
void CBBaseBookCollectible::setIssueNumber(std::optional<double> number)
{
    assign(&CBBaseBookCollectible::m_issueNumber, number);
}

// Hands out a reference to the set and not a copy. Code that changes the relationship while
// walking its members has to copy them first, as deleteRecords() does.
const ObjectSet& CBBaseBookCollectible::Creators() const
{
    return toMany(*propertyNamed(u"Creators"));
}

const ObjectSet& CBBaseBookCollectible::Characters() const
{
    return toMany(*propertyNamed(u"Characters"));
}

void CBBaseBookCollectible::setBarcode(const QString& barcode)
{
    // A null string means that nothing was supplied and keeps the stored code. An empty string
    // that is not null does get through and blanks it.
    if (!barcode.isNull())
        assign(&CBBaseBookCollectible::m_isbn, barcode);
}

// --- Texts and sort keys ------------------------------------------------------------------------

QString CBBaseBookCollectible::readItYesNo() const
{
    return m_readIt ? QStringLiteral("Yes") : QStringLiteral("No");
}

// This and the sort variant walk the same Characters records and differ only in the person key
// they read, displayText or sortText. Both therefore have to be declared as depending on
// Characters.
QString CBBaseBookCollectible::allCharacterString() const
{
    return RankedRecords::joinedPersonTexts(Characters(), QStringLiteral("CharacterPerson"),
                                            QStringLiteral("displayText"));
}

QString CBBaseBookCollectible::allCharacterStringSort() const
{
    return RankedRecords::joinedPersonTexts(Characters(), QStringLiteral("CharacterPerson"),
                                            QStringLiteral("sortText"));
}

// The role is passed on to the join to select credits, so one Creators relationship serves a
// separate text for each role, such as one for writers and one for artists.
QString CBBaseBookCollectible::creatorStringWithRoleID(qint64 roleID) const
{
    return RankedRecords::joinedPersonTexts(Creators(), QStringLiteral("CreditPerson"),
                                            QStringLiteral("displayText"), roleID);
}

QString CBBaseBookCollectible::creatorStringSortWithRoleID(qint64 roleID) const
{
    return RankedRecords::joinedPersonTexts(Creators(), QStringLiteral("CreditPerson"),
                                            QStringLiteral("sortText"), roleID);
}

namespace
{

// A date of a year (0 allowed: astronomical year 0 is 1 BC in the calendar), month and day.
QDateTime dateAt(qint64 year, qint64 month, qint64 day)
{
    // QDate has no year 0 and would call such a date invalid, so year 0 is turned into -1, which
    // is 1 BC. A day that the month does not have, such as 31 February, is caught by isValid() and
    // gives a null QDateTime. Valid dates start at local midnight.
    const QDate date(year == 0 ? -1 : int(year), int(month), int(day));
    return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::LocalTime) : QDateTime();
}

} // namespace

QString CBBaseBookCollectible::genresString() const
{
    return RankedRecords::joinedValueTexts(toMany(*propertyNamed(u"Genres")), true);
}

// Joins the same genres as genresString(); the flag alone selects the other form of the text.
QString CBBaseBookCollectible::genresStringSort() const
{
    return RankedRecords::joinedValueTexts(toMany(*propertyNamed(u"Genres")), false);
}

QString CBBaseBookCollectible::allLinks() const
{
    // Links have no display name, so the person join (which skips nameless members) would
    // leave every link out.
    QStringList urls;
    // Walks the links by rank so that the text follows the order the user sees. A link whose URL
    // is nil is left out, while an empty text that is not nil still takes a place between the
    // separators.
    for (const Object* link : RankedRecords::byRank(toMany(*propertyNamed(u"OnlineLinks")))) {
        if (const Value url = link->valueForKey(u"URL"); !url.isNil())
            urls << url.toString();
    }
    return urls.join(QStringLiteral("; "));
}

Value CBBaseBookCollectible::publicationDateString() const
{
    return getDateStringFromYear(Value(m_publicationYear), Value(m_publicationMonth),
                                 Value(m_publicationDay));
}

Value CBBaseBookCollectible::readingDateString() const
{
    return getDateStringFromYear(Value(m_readYear), Value(m_readMonth), Value(m_readDay));
}

// Puts year, month and day as plain numbers without padding, so the texts 2004, 5 and 9 give
// 2004-5-9. Passing through integers also means that the inserted parts cannot hold a percent sign
// that a later arg() would take for a placeholder.
QString dateSortText(const QString& year, const QString& month, const QString& day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(Value(year).toInt())
        .arg(Value(month).toInt())
        .arg(Value(day).toInt());
}

QString CBBaseBookCollectible::publicationDateSortString() const
{
    return dateSortText(m_publicationYear, m_publicationMonth, m_publicationDay);
}

QString CBBaseBookCollectible::readingDateSortString() const
{
    return dateSortText(m_readYear, m_readMonth, m_readDay);
}

QDateTime CBBaseBookCollectible::publicationDate() const
{
    const qint64 year = Value(m_publicationYear).toInt();
    const qint64 month = Value(m_publicationMonth).toInt();
    const qint64 day = Value(m_publicationDay).toInt();
    // With day and month known the date is used as it is, and year 0 is let through to dateAt(),
    // so 0, 5 and 9 give 9 May of 1 BC.
    if (day != 0 && month != 0)
        return dateAt(year, month, day);
    // Without a day, the first of the month stands in: 2004, 5 and 0 give 1 May 2004. Here the
    // year must be known too. A year alone falls through to a null date, since no month is made up
    // for it.
    if (year != 0 && month != 0)
        return dateAt(year, month, 1);
    return {};
}

QDateTime CBBaseBookCollectible::readingDate() const
{
    const qint64 year = Value(m_readYear).toInt();
    const qint64 month = Value(m_readMonth).toInt();
    const qint64 day = Value(m_readDay).toInt();
    // Stricter than publicationDate(): a missing day is not replaced by the first of the month, so
    // 2004, 5 and 0 give no reading date at all.
    if (year == 0 || month == 0 || day == 0)
        return {};
    return dateAt(year, month, day);
}

QString CBBaseBookCollectible::xmlPublicationDate() const
{
    return exportYMDToXMLString(Value(m_publicationYear), Value(m_publicationMonth),
                                Value(m_publicationDay));
}

QString CBBaseBookCollectible::xmlReadingDate() const
{
    return exportYMDToXMLString(Value(m_readYear), Value(m_readMonth), Value(m_readDay));
}

// --- Images
// ---------------------------------------------------------------------------------------

QString CBBaseBookCollectible::backdropImageLocation() const
{
    // coverFiles() can give nothing, so it is tested before use. Without it, or without a stored
    // file name, the location is an empty string, which stands for no image.
    const auto files = coverFiles();
    return files && !m_backdrop.isEmpty() ? files->location(m_backdrop) : QString();
}

// Reads the picture of the series and not that of the comic, so all comics of one series get the
// same location. A comic without a series takes the same empty path as a series without a
// backdrop.
QString CBBaseBookCollectible::seriesBackdropImageLocation() const
{
    const CBSeries* series = Series();
    const QString backdrop = series ? series->valueForKey(u"Backdrop").toString() : QString();
    const auto files = coverFiles();
    return files && !backdrop.isEmpty() ? files->location(backdrop) : QString();
}

// Adds Backdrop to the keys of the base class, because that member holds the name of an image file
// just as the inherited cover keys do.
QStringList CBBaseBookCollectible::coverKeys() const
{
    return CBCollectible::coverKeys() << QStringLiteral("Backdrop");
}

// --- Validation ---------------------------------------------------------------------------------

bool CBBaseBookCollectible::clearOutOfRange(InternedText CBBaseBookCollectible::*member,
                                            const QString& fieldName, int lower, int upper)
{
    if (isNumber(Value(this->*member), fieldName, lower, upper))
        assign(member, QString());
    // The result is true whether or not the member was cleared, so a caller cannot learn from it
    // that a text was dropped.
    return true;
}

bool CBBaseBookCollectible::validatePublicationYear()
{
    return clearOutOfRange(&CBBaseBookCollectible::m_publicationYear, QStringLiteral("Year"), 0,
                           9999);
}

// The lower bound handed over is 0 and not 1, in line with publicationDate(), which reads month 0
// as no month. The day is treated in the same way.
bool CBBaseBookCollectible::validatePublicationMonth()
{
    return clearOutOfRange(&CBBaseBookCollectible::m_publicationMonth, QStringLiteral("Month"), 0,
                           12);
}

bool CBBaseBookCollectible::validatePublicationDay()
{
    return clearOutOfRange(&CBBaseBookCollectible::m_publicationDay, QStringLiteral("Day"), 0, 31);
}

// The results are ignored because they are true in every case. Each part is looked at alone, so a
// pair that does not fit, such as 31 and February, is not a matter for this method; dateAt()
// answers it with a null date.
void CBBaseBookCollectible::validateDateParts()
{
    validatePublicationYear();
    validatePublicationMonth();
    validatePublicationDay();
}

// The date parts are put in order before the base class runs its own save step, so that step
// already works with the values that will be stored.
void CBBaseBookCollectible::willSave()
{
    validateDateParts();
    CBCollectible::willSave();
}

// --- Records ---------------------------------------------------------------------------------

Object* CBBaseBookCollectible::addCredit(Object* person, qint64 roleID)
{
    return RankedRecords::appendCredit(*this, person, roleID);
}

// Appends without looking for the same person among the characters. A caller that wants no
// duplicates has to ask hasCharacter() first, as parseCharacter() does while existing values are
// kept.
Object* CBBaseBookCollectible::addCharacter(Object* person)
{
    return RankedRecords::appendCharacter(*this, person);
}

// Persons are compared by identity and not by name. A role of 0 or below matches any role: with a
// person stored only under role 3, asking for 3 or 0 gives true and asking for 5 gives false.
bool CBBaseBookCollectible::hasCredit(const Object* person, qint64 roleID) const
{
    for (const Object* credit : Creators()) {
        if (credit->valueForKey(u"CreditPerson").toObject() == person &&
            (roleID <= 0 || credit->valueForKey(u"RoleID").toInt() == roleID))
            return true;
    }
    return false;
}

bool CBBaseBookCollectible::hasCharacter(const Object* person) const
{
    for (const Object* character : Characters()) {
        if (character->valueForKey(u"CharacterPerson").toObject() == person)
            return true;
    }
    return false;
}

// --- Duplication ---------------------------------------------------------------------------------

void CBBaseBookCollectible::didDuplicateFrom(const CBItem& source)
{
    // The base class copies its part first. Everything below needs a context to create records in,
    // and a source of this class to read from; if either is missing, only the base part is
    // duplicated.
    CBCollectible::didDuplicateFrom(source);
    const auto* item = dynamic_cast<const CBBaseBookCollectible*>(&source);
    if (!item || !context())
        return;
    // Pick-list values, persons and the series are shared; records are new objects.
    for (const char* key : {"Series", "Publisher", "Edition", "Format", "PrintedBy", "Country",
                            "Language", "Location", "Store", "Condition", "Genres"})
        setValueForKey(QString::fromLatin1(key), item->valueForKey(QString::fromLatin1(key)));
    // Records belong to one comic, so each is created anew with the same person and the rank of
    // its source, which keeps the order. A record that could not be created is skipped and the
    // others still follow.
    for (const Object* character : RankedRecords::byRank(item->Characters())) {
        if (Object* record = RankedRecords::newCharacter(
                *context(),
                dynamic_cast<Object*>(character->valueForKey(u"CharacterPerson").toObject()),
                character->valueForKey(u"Rank").toInt()))
            addToMany(*propertyNamed(u"Characters"), record);
    }
    // Works like the characters above but carries the role as well, since a person may be credited
    // several times under different roles.
    for (const Object* credit : RankedRecords::byRank(item->Creators())) {
        if (Object* record = RankedRecords::newCredit(
                *context(), dynamic_cast<Object*>(credit->valueForKey(u"CreditPerson").toObject()),
                credit->valueForKey(u"RoleID").toInt(), credit->valueForKey(u"Rank").toInt()))
            addToMany(*propertyNamed(u"Creators"), record);
    }
    // Links hold data of their own and refer to no person, so the whole item is duplicated instead
    // of being rebuilt from a person and a rank.
    for (const char* key : {"LocalLinks", "OnlineLinks"}) {
        const QString linksKey = QString::fromLatin1(key);
        for (const Object* link : RankedRecords::byRank(item->toMany(*propertyNamed(linksKey)))) {
            const auto* linkItem = dynamic_cast<const CBItem*>(link);
            if (CBItem* copy = linkItem ? CBItem::duplicate(*linkItem, *context()) : nullptr)
                addToMany(*propertyNamed(linksKey), copy);
        }
    }
    // Has to come last: the name texts are read from the relationships that were set above, and
    // would otherwise still show the state before the copy.
    loadTransients();
}

// --- Readers ---------------------------------------------------------------------------------

namespace
{

// Used for names, numbers, addresses and descriptions, so that a genre or series is looked up and
// stored under its plain text and not under a spelling with HTML entities in it.
QString decodedText(const XmlNode& node)
{
    return EscapedStrings::stringByDecodingHTMLEntities(node.text());
}

} // namespace

void CBBaseBookCollectible::parseIssueNumber(const XmlNode& element)
{
    // A stored number of 0 or below counts as not set and may be replaced even while existing
    // values are kept.
    if (!shouldOverrideExistingValues() && m_issueNumber && *m_issueNumber > 0)
        return;
    // A missing element and an empty one are treated alike: both clear the number. Otherwise the
    // text passes through an integer, so 12 is stored as 12.0 and a fraction is never stored from
    // here.
    const QString text = element ? decodedText(element) : QString();
    setIssueNumber(text.isEmpty() ? std::nullopt
                                  : std::optional<double>(double(Value(text).toInt())));
}

void CBBaseBookCollectible::parseCoverPrice(const XmlNode& element)
{
    // A price of 0 counts as not set. Unlike the issue number, a missing element leaves the stored
    // price alone.
    if (!element || (!shouldOverrideExistingValues() && m_coverPrice != 0))
        return;
    assign(&CBBaseBookCollectible::m_coverPrice, CBTAvUtils::parseCurrency(element.text()));
}

// Carries one of the former fixed user fields over into the user defined values, under the name
// passed in. The two lookup fields pass type 1 and the two text fields type 0. The setting for
// overriding existing values is not asked here, and a missing element adds nothing.
void CBBaseBookCollectible::parseOldUserField(const XmlNode& element, const QString& fieldName,
                                              int fieldType)
{
    if (!element)
        return;
    // Fields of the item list (1) and the section list (9), as the migration makes them.
    userDefinedValues().addUserDefinedValueForFieldName(
        EscapedStrings::stringByDecodingHTMLEntities(element.text()), fieldName, fieldType,
        QStringLiteral("1;9"));
}

void CBBaseBookCollectible::parseUserLookup1(const XmlNode& element)
{
    parseOldUserField(element, QStringLiteral("UserLookup1"), 1);
}

void CBBaseBookCollectible::parseUserLookup2(const XmlNode& element)
{
    parseOldUserField(element, QStringLiteral("UserLookup2"), 1);
}

void CBBaseBookCollectible::parseUserText1(const XmlNode& element)
{
    parseOldUserField(element, QStringLiteral("UserText1"), 0);
}

void CBBaseBookCollectible::parseUserText2(const XmlNode& element)
{
    parseOldUserField(element, QStringLiteral("UserText2"), 0);
}

void CBBaseBookCollectible::parseRare(const XmlNode& element)
{
    // A flag has no state for not set, so a stored false cannot be told from one never filled in.
    // It is therefore left alone unless overriding is allowed. When it is, a missing element
    // writes false just as a boolvalue of 0 does.
    if (!shouldOverrideExistingValues())
        return;
    const bool rare = element && Value(element.attribute("boolvalue")).toInt() != 0;
    assign(&CBBaseBookCollectible::m_rare, rare);
}

void CBBaseBookCollectible::parseGenres(const XmlNode& element)
{
    const PropertyInfo& genres = *propertyNamed(u"Genres");
    // The genres are kept or replaced as a whole: a single stored genre is enough to keep the new
    // ones out while existing values are kept.
    if (!shouldOverrideExistingValues() && !toMany(genres).isEmpty())
        return;
    // Only the links to the genres are dropped. The Genre objects are shared with other comics and
    // are not deleted, in contrast to deleteRecords(). If the element holds no genre, the comic is
    // left with none.
    setToMany(genres, {});
    for (const XmlNode& genre : element.children("genre"))
        parseGenre(genre);
}

void CBBaseBookCollectible::parseGenre(const XmlNode& element)
{
    // Without a name there is nothing to look a genre up by, and without a context nowhere to
    // look, so the entry is skipped and its neighbours are still read.
    const XmlNode name = element.selectLast(QStringLiteral("displayname"));
    if (!name || !context())
        return;
    if (CBItem* genre =
            objectWithEntityNameAndProperty(QStringLiteral("Genre"), QStringLiteral("DisplayName"),
                                            Value(decodedText(name)), *context()))
        addToMany(*propertyNamed(u"Genres"), genre);
}

void CBBaseBookCollectible::parseCharacters(const XmlNode& element,
                                            const CBApplicationDelegate& metadata)
{
    for (const XmlNode& character : element.children("character"))
        parseCharacter(character, metadata);
}

// The person is resolved first because hasCharacter() compares objects and not names. While
// existing values are kept, a person already in the list is passed over; new persons are still
// added beside the old ones.
void CBBaseBookCollectible::parseCharacter(const XmlNode& element,
                                           const CBApplicationDelegate& metadata)
{
    if (!context())
        return;
    CBItem* person = objectWithEntityNameFromXMLElement(QStringLiteral("CharacterPerson"), element,
                                                        32, *context(), metadata);
    if (!person || (!shouldOverrideExistingValues() && hasCharacter(person)))
        return;
    addCharacter(person);
}

void CBBaseBookCollectible::parseCredits(const XmlNode& element,
                                         const CBApplicationDelegate& metadata)
{
    for (const XmlNode& credit : element.children("credit"))
        parseCredit(credit, metadata);
}

void CBBaseBookCollectible::parseCredit(const XmlNode& element,
                                        const CBApplicationDelegate& metadata)
{
    if (!context())
        return;
    const XmlNode role = element.selectLast(QStringLiteral("role"));
    // With no role element the decltype only names the type of the list and calls nothing, so the
    // result is an empty list and the credit ends up as having an unknown role.
    const auto attributes = role ? role.attributes() : decltype(role.attributes()){};
    // The role is the value of the last attribute of the role element, whatever that attribute is
    // called.
    const std::optional<int> roleID =
        attributes.empty() ? std::nullopt : metadata.roleIDForRole(attributes.back().second);
    // An unknown role drops the whole credit. This is tested before the person is resolved, so no
    // person object is requested for a credit that will not be stored.
    if (!roleID) {
        CV_DEBUG(QStringLiteral("Unknown role: %1").arg(element.text()));
        return;
    }
    CBItem* person = objectWithEntityNameFromXMLElement(
        QStringLiteral("CreditPerson"), element.selectLast(QStringLiteral("person")), 34,
        *context(), metadata);
    // The role takes part in the comparison: someone already credited as writer is still added as
    // artist, while the same pair of person and role is skipped.
    if (!person || (!shouldOverrideExistingValues() && hasCredit(person, *roleID)))
        return;
    addCredit(person, *roleID);
}

// Finds the series by its id first and by its name second, then brings it up to date from the same
// element and links it. While existing values are kept, a comic that has a series is left
// untouched, and so is that series.
void CBBaseBookCollectible::parseSeries(const XmlNode& element)
{
    if (!context() || (!shouldOverrideExistingValues() && Series()))
        return;
    const XmlNode nameNode = element.selectLast(QStringLiteral("displayname"));
    // A reply without a series name is taken as saying that the comic has no series, so the link
    // is removed. The stored series object itself remains.
    if (!nameNode) {
        setSeries(nullptr);
        return;
    }
    const QString name = decodedText(nameNode);
    const XmlNode idNode = element.selectLast(QStringLiteral("bpseriesid"));
    // A missing id becomes 0, which skips the search by id below and leaves the name to decide.
    const qint64 tavID = idNode ? Value(decodedText(idNode)).toInt() : 0;
    CBItem* series = nullptr;
    // An id that does not read as a number above 0 would match any unlinked series.
    if (tavID > 0) {
        FetchRequest request;
        request.entityName = QStringLiteral("Series");
        request.predicate = Predicate::equals(u"TavID", Value(tavID));
        const FetchResult found = context()->fetch(request);
        // If several series carry the id, the last one fetched is used. An id match wins even when
        // the stored name differs; updateSeriesFromElement() then brings the name in line.
        if (!found.objects.empty())
            series = dynamic_cast<CBItem*>(found.objects.back());
    }
    // Reached when the element has no usable id or no stored series carries it, for instance a
    // series that was entered by hand and is known only by its name.
    if (!series)
        series = objectWithEntityNameAndProperty(
            QStringLiteral("Series"), QStringLiteral("DisplayName"), Value(name), *context());
    if (!series)
        return;
    if (auto* found = dynamic_cast<CBSeries*>(series))
        updateSeriesFromElement(*found, element);
    setSeries(dynamic_cast<CBSeries*>(series));
}

// Must be called with a context in place, since the frequency lookup dereferences it;
// parseSeries() has tested this before. The changes land on the shared series object, so they show
// in every comic linked to it.
void CBBaseBookCollectible::updateSeriesFromElement(CBSeries& series, const XmlNode& element)
{
    // Every element the reply carries is taken; one it leaves out keeps the stored value.
    if (const XmlNode id = element.selectLast(QStringLiteral("bpseriesid")))
        series.setValueForKey(u"TavID", Value(Value(decodedText(id)).toInt()));
    if (const XmlNode lastName = element.selectLast(QStringLiteral("lastname")))
        series.setName(decodedText(lastName));
    if (const XmlNode the = element.selectLast(QStringLiteral("the")))
        series.setThe(decodedText(the));
    // Runs after the name and the article have been set, so that the sort name is worked out from
    // the new values and not from the previous ones.
    series.updateSortName();
    if (const XmlNode frequency = element.selectLast(QStringLiteral("frequency"))) {
        if (CBItem* value = objectWithEntityNameAndProperty(
                QStringLiteral("Frequency"), QStringLiteral("DisplayName"),
                Value(decodedText(frequency)), *context()))
            series.setValueForKey(u"Frequency", Value(static_cast<Reflectable*>(value)));
    }
    if (const XmlNode count = element.selectLast(QStringLiteral("issuecount")))
        series.setValueForKey(u"NumIssues", Value(Value(decodedText(count)).toInt()));
}

namespace
{

// The host of a site setting ("https://host[/prefix]"); empty when not set.
QString siteHost(const ModelEnvironment* environment, const char* key)
{
    if (!environment)
        return {};
    // QUrl finds a host only when the setting has a scheme in front. A bare host name is read as a
    // path and gives an empty result, which rewriteOldLinks() treats as unknown.
    return QUrl(environment->userDefault(QString::fromLatin1(key)).toString()).host();
}

} // namespace

void CBBaseBookCollectible::rewriteOldLinks(const QString& collectiblesName)
{
    // Links to the collection's pages at the online collection service moved to the online item
    // database; the sites are settings, and nothing is rewritten while either is unknown.
    const QString oldHost = siteHost(environment(), "kPreferencesCloudCollectionSite");
    const QString newHost = siteHost(environment(), "kPreferencesOnlineWebHost");
    // An empty old host would leave a search text that starts at the slash and could match links
    // of other sites, and an empty new host would produce links that lead nowhere.
    if (oldHost.isEmpty() || newHost.isEmpty() || collectiblesName.isEmpty())
        return;
    const QString name = collectiblesName.toLower();
    // For the collectibles name Comics, the old host followed by /comics/database is replaced by
    // the new host followed by /comics. The scheme in front and the path behind stay as they were.
    const QString oldAddress = oldHost + u'/' + name + QStringLiteral("/database");
    const QString newAddress = newHost + u'/' + name;
    for (Object* link : toMany(*propertyNamed(u"OnlineLinks"))) {
        QString url = link->valueForKey(u"URL").toString();
        if (!url.contains(oldAddress))
            continue;
        url.replace(oldAddress, newAddress, Qt::CaseInsensitive);
        link->setValueForKey(u"URL", Value(url));
        // The text is adapted only for links whose address was changed, and a nil description
        // stays nil instead of turning into an empty text.
        const Value description = link->valueForKey(u"Description");
        if (!description.isNil()) {
            QString text = description.toString();
            text.replace(QStringLiteral("Nimbora"), QStringLiteral("Ostrel"), Qt::CaseInsensitive);
            link->setValueForKey(u"Description", Value(text));
        }
    }
}

void CBBaseBookCollectible::parseLink(const XmlNode& element)
{
    // Stored links are updated before the element is looked at, so this happens even when the
    // element is missing or the new link is turned down below. Only metadata from the load state
    // counts here; there is no fallback to the shared one.
    if (const CBApplicationDelegate* metadata = xmlLoadState().metadata)
        rewriteOldLinks(metadata->collectiblesName());
    if (!element || !context())
        return;
    const PropertyInfo& onlineLinks = *propertyNamed(u"OnlineLinks");
    // The test looks at the online links alone, also for an element that would become a local
    // link.
    if (!shouldOverrideExistingValues() && !toMany(onlineLinks).isEmpty())
        return;
    const XmlNode url = element.selectLast(QStringLiteral("url"));
    if (!url)
        return;
    const XmlNode type = element.selectLast(QStringLiteral("urltype"));
    // An element without a type is treated as if it said URL. Type 4 then goes to OnlineLinks and
    // every other type to LocalLinks, which also decides the entity that is created.
    const qint64 typeID = CBLink::TypeIDFromString(type ? type.text() : QStringLiteral("URL"));
    const bool web = typeID == 4;
    const PropertyInfo& links = web ? onlineLinks : *propertyNamed(u"LocalLinks");
    CBItem* link = newObjectWithEntityName(
        web ? QStringLiteral("OnlineLink") : QStringLiteral("LocalLink"), *context());
    if (!link)
        return;
    const XmlNode description = element.selectLast(QStringLiteral("description"));
    link->setValueForKey(u"TypeID", Value(typeID));
    // Ranks start at 1 and the new link goes last: with two links present it gets 3. The size is
    // read before addToMany(), so the new link does not count itself.
    link->setValueForKey(u"Rank", Value(qint64(toMany(links).size() + 1)));
    link->setValueForKey(u"URL", Value(decodedText(url)));
    // A missing description is stored as nil and not as an empty text; rewriteOldLinks() tells the
    // two apart.
    link->setValueForKey(u"Description", description ? Value(decodedText(description)) : Value());
    addToMany(links, link);
}

namespace
{

// Metadata set for this load takes precedence over the shared one. Both can be missing, so callers
// have to test the result for null.
const CBApplicationDelegate* metadataOfLoad(const CBItem& item)
{
    const CBApplicationDelegate* metadata = item.xmlLoadState().metadata;
    return metadata ? metadata : CBApplicationDelegate::shared();
}

} // namespace

void CBBaseBookCollectible::deleteRecords(const QString& relationship)
{
    const PropertyInfo& property = *propertyNamed(relationship);
    // The members are copied because the next step empties the set they come from. They are
    // detached first and deleted after that, so the comic does not refer to an object being
    // deleted. Without a context they are only detached.
    const std::vector<Object*> records(toMany(property).begin(), toMany(property).end());
    setToMany(property, {});
    if (context()) {
        for (Object* record : records)
            context()->deleteObject(*record);
    }
}

void CBBaseBookCollectible::parseCreditsOfLoad(const XmlNode& element)
{
    const CBApplicationDelegate* metadata = metadataOfLoad(*this);
    // Tested before anything is deleted, so a reply without credits, or a load without metadata,
    // leaves the stored creators as they are.
    if (!metadata || !element)
        return;
    // The decision depends on the user's setting for creators and on the kind of query. The old
    // records must go before the new ones are read, or the fresh credits would be deleted with
    // them. If the answer is no, new credits are added beside the stored ones.
    if (FieldUpdateDecision::shouldModifyExistingObjects(
            environment(), QLatin1StringView("kSearchPreferencesUpdateCreators"),
            xmlLoadState().queryType))
        deleteRecords(QStringLiteral("Creators"));
    parseCredits(element, *metadata);
}

void CBBaseBookCollectible::parseCharactersOfLoad(const XmlNode& element)
{
    const CBApplicationDelegate* metadata = metadataOfLoad(*this);
    if (!metadata || !element)
        return;
    // Same order as for the credits, but with a setting of its own, so characters can be replaced
    // while creators are kept, and the other way round.
    if (FieldUpdateDecision::shouldModifyExistingObjects(
            environment(), QLatin1StringView("kSearchPreferencesUpdateCharacters"),
            xmlLoadState().queryType))
        deleteRecords(QStringLiteral("Characters"));
    parseCharacters(element, *metadata);
}

} // namespace cv::model
