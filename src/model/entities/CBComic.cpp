/*
 * Implements the comic entity: its class description, derived texts, covers, credits, merging, XML
 * import and search text. staticClassInfo binds string keys to members and methods, so much of the
 * code reaches relationships through valueForKey and toMany by name. Relationship names are
 * mirrored in transient texts, which loadTransients refreshes and which must be reloaded after
 * relationships are changed in bulk. The search text is built in two halves, a head of the comic's
 * own values and a tail of its records, and the tail of an earlier text is reused while the
 * records are unchanged.
 */
#include "model/entities/CBComic.h"

#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "foundation/CBTAvUtils.h"
#include "foundation/EscapedStrings.h"
#include "foundation/XmlNode.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/core/XmlNodeValue.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBLookupItemComic.h"
#include "model/entities/CBOwner.h"
#include "model/entities/CBPublisher.h"
#include "model/entities/CBSeries.h"
#include "model/entities/CoverFiles.h"
#include "model/entities/CoverNames.h"
#include "model/entities/FieldUpdateDecision.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/RankedRecords.h"
#include "model/xml/CloudItemXml.h"
#include "model/xml/ComicImageSearchTerms.h"
#include "model/xml/ItemXmlWriter.h"
#include "registry/CBApplicationDelegate.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringTokenizer>
#include <QTimeZone>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace cv::model
{

namespace
{

// The same six to-one relationships that staticClassInfo declares for this class. didDuplicateFrom
// walks this list, so a pick list declared there but left out here would not be copied by that
// loop.
const char* const kComicPickLists[] = {"SeriesGroup", "Imprint", "Crossover",
                                       "StoryArc",    "Color",   "Age"};

// A value that holds no object gives a null text, which callers test with isEmpty before they add
// separators.
QString displayNameOf(const Value& value)
{
    const auto* object = dynamic_cast<const Reflectable*>(value.toObject());
    return object ? object->valueForKey(u"DisplayName").toString() : QString();
}

// Asks for Object rather than Reflectable, because RankedRecords::personSortText takes an Object.
// Anything else, including an unset relationship, gives a null text that fullTitleStringSort
// leaves out.
QString sortNameOf(const Value& value)
{
    const auto* object = dynamic_cast<const Object*>(value.toObject());
    return object ? RankedRecords::personSortText(*object).toString() : QString();
}

// "1", " 12", "-3x": the text begins with an integer.
bool beginsWithInteger(const QString& text)
{
    // Compiled once and kept, since generateSequences tests many entries. "12A" and "+5" match,
    // "Annual 2" and ".5" do not, because a digit must follow the optional blanks and sign.
    static const QRegularExpression leadingInteger(QStringLiteral("^\\s*[-+]?\\d"));
    return leadingInteger.match(text).hasMatch();
}

} // namespace

// One row per credit role: the id stored in a credit's RoleID, the key of its derived text, the
// operation that sets it and the name looked up in the field tables. The ids and last column
// repeat the CV_COMIC_ROLE_DROP lines further down, so a role must be changed in both places.
// Spellings differ between columns ("pencillerString" but "updatePenciler:"), and as these are
// keys matched by text they must not be harmonised.
const std::vector<CBComic::Role>& CBComic::roles()
{
    static const std::vector<Role> table{
        {1, "writerString", "updateWriter:", "dfWriter"},
        {2, "artistString", "updateArtist:", "dfArtist"},
        {3, "pencillerString", "updatePenciler:", "dfPenciler"},
        {4, "inkerString", "updateInker:", "dfInker"},
        {5, "coloristString", "updateColorist:", "dfColorist"},
        {6, "lettererString", "updateLetterer:", "dfLetterer"},
        {7, "plotterString", "updatePlotter:", "dfPlotter"},
        {8, "scripterString", "updateScripter:", "dfScripter"},
        {9, "layoutsString", "updateLayouts:", "dfLayouts"},
        {10, "painterString", "updatePainter:", "dfPainter"},
        {11, "separatorString", "updateSeparator:", "dfSeparator"},
        {12, "coverArtistString", "updateCoverArtist:", "dfCoverArtist"},
        {13, "coverPencillerString", "updateCoverPenciler:", "dfCoverPenciler"},
        {14, "coverPainterString", "updateCoverPainter:", "dfCoverPainter"},
        {15, "coverInkerString", "updateCoverInker:", "dfCoverInker"},
        {16, "coverColoristString", "updateCoverColorist:", "dfCoverColorist"},
        {17, "coverSeparatorString", "updateCoverSeparator:", "dfCoverSeparator"},
        {18, "translatorString", "updateTranslator:", "dfTranslator"},
        {19, "editorString", "updateEditor:", "dfEditor"},
        {20, "editorInChiefString", "updateEditorInChief:", "dfEditorInChief"},
        {21, "user1String", "updateUserRole1:", "dfUserRole1"},
        {22, "user2String", "updateUserRole2:", "dfUserRole2"},
        {23, "user3String", "updateUserRole3:", "dfUserRole3"},
    };
    return table;
}

const ClassInfo& CBComic::staticClassInfo()
{
    // Built once, on the first call, and kept for the life of the program. That lets
    // loadTransients hold PropertyInfo pointers from it in a static table.
    static const auto info = [] {
        ClassBuilder<CBComic> b(QStringLiteral("CBComic"), QStringLiteral("Comic"),
                                &CBBaseBookCollectible::staticClassInfo());
        // The list at the end of a derived entry names the keys its method computes from. Those
        // may be derived keys themselves: outlineTitle names issueFull and fullTitleString instead
        // of repeating what they read. When a method starts to read another property, its list has
        // to grow with it. frontCoverImageLocation names PreviewArt as well as FrontCover because
        // it falls back to it.
        b.table(QStringLiteral("comic"))
            .attr(QStringLiteral("IssueExtension"), &CBComic::m_issueExtension)
            .attr(QStringLiteral("ReleaseYear"), &CBComic::m_releaseYear)
            .attr(QStringLiteral("ReleaseMonth"), &CBComic::m_releaseMonth)
            .attr(QStringLiteral("ReleaseDay"), &CBComic::m_releaseDay)
            .attr(QStringLiteral("PreviewArt"), &CBComic::m_previewArt)
            .attr(QStringLiteral("WraparoundCover"), &CBComic::m_wraparoundCover)
            .attr(QStringLiteral("IsTPB"), &CBComic::m_isTPB)
            .toOne(QStringLiteral("SeriesGroup"), &CBComic::m_seriesGroup,
                   QStringLiteral("SeriesGroup"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("series_group_id"))
            .toOne(QStringLiteral("Imprint"), &CBComic::m_imprint, QStringLiteral("Imprint"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("imprint_id"))
            .toOne(QStringLiteral("Crossover"), &CBComic::m_crossover, QStringLiteral("Crossover"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("crossover_id"))
            .toOne(QStringLiteral("StoryArc"), &CBComic::m_storyArc, QStringLiteral("StoryArc"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("story_arc_id"))
            .toOne(QStringLiteral("Color"), &CBComic::m_color, QStringLiteral("Color"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("color_id"))
            .toOne(QStringLiteral("Age"), &CBComic::m_age, QStringLiteral("Age"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("age_id"))
            .toMany(QStringLiteral("Stories"), &CBComic::m_stories, QStringLiteral("ComicStory"),
                    QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .transient(QStringLiteral("seriesGroupString"), &CBComic::m_seriesGroupString)
            .transient(QStringLiteral("crossoverString"), &CBComic::m_crossoverString)
            .transient(QStringLiteral("storyArcString"), &CBComic::m_storyArcString)
            .transient(QStringLiteral("ageString"), &CBComic::m_ageString)
            .transient(QStringLiteral("imprintString"), &CBComic::m_imprintString)
            .transient(QStringLiteral("colorString"), &CBComic::m_colorString)
            .transient(QStringLiteral("userLookup1String"), &CBComic::m_userLookup1String)
            .transient(QStringLiteral("userLookup2String"), &CBComic::m_userLookup2String)
            .derived(QStringLiteral("pubDate"), &CBComic::pubDate)
            .derived(QStringLiteral("issueFull"), &CBComic::issueFull,
                     {QStringLiteral("IssueNumber"), QStringLiteral("IssueExtension")})
            .derived(QStringLiteral("fullTitleString"), &CBComic::fullTitleString,
                     {QStringLiteral("Crossover"), QStringLiteral("StoryArc"),
                      QStringLiteral("Title"), QStringLiteral("SubTitle")})
            .derived(QStringLiteral("fullTitleStringSort"), &CBComic::fullTitleStringSort,
                     {QStringLiteral("Crossover"), QStringLiteral("StoryArc"),
                      QStringLiteral("Title"), QStringLiteral("TitleSort"),
                      QStringLiteral("SubTitle")})
            .derived(QStringLiteral("outlineTitle"), &CBComic::outlineTitle,
                     {QStringLiteral("Series"), QStringLiteral("issueFull"),
                      QStringLiteral("fullTitleString")})
            .derived(
                QStringLiteral("undoString"), &CBComic::undoString,
                {QStringLiteral("Series"), QStringLiteral("issueFull"), QStringLiteral("Title")})
            .derived(QStringLiteral("alphabetBarFirstLetter"), &CBComic::alphabetBarFirstLetter,
                     {QStringLiteral("Series")})
            .derived(QStringLiteral("releaseDate"), &CBComic::releaseDate,
                     {QStringLiteral("ReleaseYear"), QStringLiteral("ReleaseMonth"),
                      QStringLiteral("ReleaseDay")})
            .derived(QStringLiteral("releaseDateString"), &CBComic::releaseDateString,
                     {QStringLiteral("ReleaseYear"), QStringLiteral("ReleaseMonth"),
                      QStringLiteral("ReleaseDay")})
            .derived(QStringLiteral("releaseDateSortString"), &CBComic::releaseDateSortString,
                     {QStringLiteral("ReleaseYear"), QStringLiteral("ReleaseMonth"),
                      QStringLiteral("ReleaseDay")})
            .derived(QStringLiteral("tavID"), &CBComic::tavID, {QStringLiteral("TAVID")})
            .derived(QStringLiteral("isLinked"), &CBComic::isLinked,
                     {QStringLiteral("TAVID"), QStringLiteral("IsTPB"), QStringLiteral("Stories")})
            .derived(QStringLiteral("allSectionsLinked"), &CBComic::allSectionsLinked,
                     {QStringLiteral("Stories")})
            .derived(QStringLiteral("hasUnlinkedSections"), &CBComic::hasUnlinkedSections,
                     {QStringLiteral("Stories")})
            .derived(QStringLiteral("allCreatorsString"), &CBComic::allCreatorsString,
                     {QStringLiteral("Creators")})
            .derived(QStringLiteral("allCreatorsStringSort"), &CBComic::allCreatorsStringSort,
                     {QStringLiteral("Creators")})
            .derived(QStringLiteral("frontCoverImageLocation"), &CBComic::frontCoverImageLocation,
                     {QStringLiteral("FrontCover"), QStringLiteral("PreviewArt")})
            .derived(QStringLiteral("frontCoverImageLocationForUpload"),
                     &CBComic::frontCoverImageLocationForUpload, {QStringLiteral("FrontCover")})
            .derived(QStringLiteral("previewArtImageLocation"), &CBComic::previewArtImageLocation,
                     {QStringLiteral("PreviewArt")})
            .derived(QStringLiteral("allFiles"), &CBComic::allFiles, {QStringLiteral("LocalLinks")})
            .derived(QStringLiteral("imageFiles"), &CBComic::imageFiles,
                     {QStringLiteral("LocalLinks")})
            .derived(QStringLiteral("movieFiles"), &CBComic::movieFiles,
                     {QStringLiteral("LocalLinks")})
            .derived(QStringLiteral("otherFiles"), &CBComic::otherFiles,
                     {QStringLiteral("LocalLinks")})
            .op(QStringLiteral("filesWithTypeID:"), &CBComic::filesWithTypeID)
            .op(QStringLiteral("updateCreditWithPerson:andRoleID:"),
                &CBComic::updateCreditWithPerson)
            .op(QStringLiteral("saveLookupItemsBackdrop:"), &CBComic::saveLookupItemsBackdrop)
            .op(QStringLiteral("unlink"), &CBComic::unlink)
            .op(QStringLiteral("parseTitle:"), &CBComic::parseTitle)
            .op(QStringLiteral("parseSubtitle:"), &CBComic::parseSubtitle)
            .op(QStringLiteral("parsePlot:"), &CBComic::parsePlot)
            .op(QStringLiteral("parseIssueExtension:"), &CBComic::parseIssueExtension)
            .op(QStringLiteral("parseEdition:"), &CBComic::parseEdition)
            .op(QStringLiteral("parseCrossover:"), &CBComic::parseCrossover)
            .op(QStringLiteral("parseStoryArc:"), &CBComic::parseStoryArc)
            .op(QStringLiteral("parseSeriesGroup:"), &CBComic::parseSeriesGroup)
            .op(QStringLiteral("parseStories:"), &CBComic::parseStories)
            .op(QStringLiteral("parseTradePaperback:"), &CBComic::parseTradePaperback)
            .op(QStringLiteral("parseCoverPrice:"), &CBComic::parseComicCoverPrice);
        // Each role yields two derived keys, such as "writerString" and "writerStringSort", so the
        // 23 rows of the table make 46. Both depend on Creators, as the texts are put together
        // from the credit records.
        for (const Role& role : roles()) {
            // The id is copied into a local so that the lambdas below capture a plain number and
            // hold no reference to the table row.
            const qint64 id = role.id;
            const QString key = QString::fromLatin1(role.textKey);
            b.derived(
                key, [id](const CBComic& c) { return c.creatorStringWithRoleID(id); },
                QStringList{QStringLiteral("Creators")});
            b.derived(
                key + QStringLiteral("Sort"),
                [id](const CBComic& c) { return c.creatorStringSortWithRoleID(id); },
                QStringList{QStringLiteral("Creators")});
        }
// Turns the method name into its key by joining the stringised name with ":", so updateWriter is
// registered as "updateWriter:". The names must therefore match the operations listed in roles().
#define CV_COMIC_ROLE_OP(name) b.op(QStringLiteral(#name ":"), &CBComic::name);
        CV_COMIC_ROLE_OP(updateWriter)
        CV_COMIC_ROLE_OP(updateArtist)
        CV_COMIC_ROLE_OP(updatePenciler)
        CV_COMIC_ROLE_OP(updateInker)
        CV_COMIC_ROLE_OP(updateColorist)
        CV_COMIC_ROLE_OP(updateLetterer)
        CV_COMIC_ROLE_OP(updatePlotter)
        CV_COMIC_ROLE_OP(updateScripter)
        CV_COMIC_ROLE_OP(updateLayouts)
        CV_COMIC_ROLE_OP(updatePainter)
        CV_COMIC_ROLE_OP(updateSeparator)
        CV_COMIC_ROLE_OP(updateCoverArtist)
        CV_COMIC_ROLE_OP(updateCoverPenciler)
        CV_COMIC_ROLE_OP(updateCoverPainter)
        CV_COMIC_ROLE_OP(updateCoverInker)
        CV_COMIC_ROLE_OP(updateCoverColorist)
        CV_COMIC_ROLE_OP(updateCoverSeparator)
        CV_COMIC_ROLE_OP(updateTranslator)
        CV_COMIC_ROLE_OP(updateEditor)
        CV_COMIC_ROLE_OP(updateEditorInChief)
        CV_COMIC_ROLE_OP(updateUserRole1)
        CV_COMIC_ROLE_OP(updateUserRole2)
        CV_COMIC_ROLE_OP(updateUserRole3)
#undef CV_COMIC_ROLE_OP
        return b.build();
    }();
    return *info;
}

// --- Transient texts ------------------------------------------------------------------------

void CBComic::loadTransients()
{
    // Every fetched comic loads these: the relationships are found once, not by name each time.
    static const auto property = [](const char* key) {
        return staticClassInfo().property(QString::fromLatin1(key));
    };
    // Pairs each text member with the relationship it mirrors. unloadTransients clears the same
    // six members, so a pair added here needs its member added there too.
    static const std::pair<InternedText CBComic::*, const PropertyInfo*> texts[] = {
        {&CBComic::m_seriesGroupString, property("SeriesGroup")},
        {&CBComic::m_crossoverString, property("Crossover")},
        {&CBComic::m_storyArcString, property("StoryArc")},
        {&CBComic::m_ageString, property("Age")},
        {&CBComic::m_imprintString, property("Imprint")},
        {&CBComic::m_colorString, property("Color")}};
    // A reload mostly finds each text current: a text is taken only when it differs, so that the
    // reload of every comic an edit opens on writes nothing and counts no holders of the names.
    for (const auto& [text, relationship] : texts) {
        // The comparison asks whether both texts share one block of storage, not whether their
        // characters are equal. Assigning the shared name makes the next reload find the same
        // block and skip the write.
        const InternedText& name = PickListValue::sharedDisplayNameOf(toOne(*relationship));
        if (!(this->*text).sharesBlockWith(name))
            this->*text = name;
    }
    // The two user lookup texts have no relationship in the table above, so a reload empties them
    // instead of filling them.
    m_userLookup1String.clear();
    m_userLookup2String.clear();
    CBBaseBookCollectible::loadTransients();
}

// The counterpart of loadTransients: this class's six mirrored texts and two lookup texts are
// emptied before the base class drops its own.
void CBComic::unloadTransients()
{
    for (InternedText* text : {&m_seriesGroupString, &m_crossoverString, &m_storyArcString, &m_ageString,
                          &m_imprintString, &m_colorString})
        text->clear();
    m_userLookup1String.clear();
    m_userLookup2String.clear();
    CBBaseBookCollectible::unloadTransients();
}

// Names the transient texts, not the relationships behind them. "printedbyString" has a small b
// although the relationship is "PrintedBy"; the key is matched as text, so the spelling has to
// stay.
QStringList CBComic::keyPathsNeedsObserving() const
{
    static const QStringList keys{
        QStringLiteral("seriesString"),     QStringLiteral("seriesGroupString"),
        QStringLiteral("editionString"),    QStringLiteral("crossoverString"),
        QStringLiteral("storyArcString"),   QStringLiteral("publisherString"),
        QStringLiteral("formatString"),     QStringLiteral("printedbyString"),
        QStringLiteral("countryString"),    QStringLiteral("ageString"),
        QStringLiteral("imprintString"),    QStringLiteral("colorString"),
        QStringLiteral("languageString"),   QStringLiteral("ownerString"),
        QStringLiteral("locationString"),   QStringLiteral("storeString"),
        QStringLiteral("conditionString"),  QStringLiteral("userLookup1String"),
        QStringLiteral("userLookup2String")};
    return keys;
}

// Applies defaults in two stages. The purchase and viewing dates depend on their own settings and
// come first; the quick-fill values follow unless the setting tested between them ends the method
// early. Since quick fill runs later, a purchase date part given there replaces one set in the
// first stage.
void CBComic::setFieldDefaults(const CBApplicationDelegate& metadata)
{
    CBCollectible::setFieldDefaults(metadata);
    if (setting(QStringLiteral("kFieldDefaultSetPurchaseDate")).toBool())
        setCurrentDateToField(QStringLiteral("Purchase"));
    if (setting(QStringLiteral("kFieldDefaultSetViewingDate")).toBool())
        setCurrentDateToField(QStringLiteral("Read"));
    if (setting(QStringLiteral("kPreferencesQuickFillHidePopup")).toBool())
        return;
    const QString store = setting(QStringLiteral("kPreferencesQuickFillStore")).toString();
    // The store is an entity of its own and has to be looked up in a context, so without one this
    // default is skipped. The text member is set beside the relationship, because changing the
    // relationship here does not go through loadTransients.
    if (!store.isEmpty() && context()) {
        if (CBItem* value = objectWithEntityNameAndProperty(
                QStringLiteral("Store"), QStringLiteral("DisplayName"), Value(store), *context())) {
            setValueForKey(u"Store", Value(static_cast<Reflectable*>(value)));
            m_storeString = store;
        }
    }
    // An invalid variant means the setting was never stored, which differs from a stored 0. The
    // same test guards the quantity and the price below, so a stored price of 0 is applied while a
    // missing one leaves the field alone.
    const QVariant status = setting(QStringLiteral("kPreferencesQuickFillCollectionStatus"));
    if (status.isValid())
        setCollectionStatus(Value::fromVariant(status).toInt());
    // A wanted comic has not been bought, so it gets no purchase date. With no status stored the
    // date is still filled in.
    if (!status.isValid() || Value::fromVariant(status).toInt() != Wanted) {
        for (const char* part : {"Day", "Month", "Year"}) {
            const QString text =
                setting(QStringLiteral("kPreferencesQuickFillPurchase") + QLatin1String(part))
                    .toString();
            // Each part is written by itself, and an empty one leaves what the comic holds: with
            // "5" for the month and nothing for the day, PurchaseMonth alone changes.
            if (!text.isEmpty())
                setValueForKey(QStringLiteral("Purchase") + QLatin1String(part), Value(text));
        }
    }
    const QVariant quantity = setting(QStringLiteral("kPreferencesQuickFillQuantity"));
    if (quantity.isValid())
        setValueForKey(u"Quantity", Value(Value::fromVariant(quantity).toInt()));
    const QVariant price = setting(QStringLiteral("kPreferencesQuickFillPurchasePrice"));
    // The price as the user typed it: through a float 3.99 would be stored as 3.99000000953674.
    if (price.isValid())
        setValueForKey(u"PurchasePrice", Value(Value::fromVariant(price).toDouble()));
}

void CBComic::setIssueExtension(const QString& extension)
{
    assign(&CBComic::m_issueExtension, extension);
}

const ObjectSet& CBComic::Stories() const
{
    return toMany(*propertyNamed(u"Stories"));
}

// Gives the sections in rank order as typed pointers, dropping members that are not CBComicStory.
// The pointers are borrowed from the relationship; the vector owns nothing.
std::vector<CBComicStory*> CBComic::rankedStories() const
{
    std::vector<CBComicStory*> stories;
    for (Object* o : RankedRecords::byRank(Stories()))
        if (auto* s = dynamic_cast<CBComicStory*>(o))
            stories.push_back(s);
    return stories;
}

// --- Link state -------------------------------------------------------------------------------

QString CBComic::tavID() const
{
    // A null id reads as "0", the same text unlink writes into sections. An id that is empty but
    // not null is returned as it stands.
    const QString& id = TAVID();
    return id.isNull() ? QStringLiteral("0") : id;
}

// The comic's own link is required in every case. A trade paperback also needs each section
// linked: with an id of its own and three sections, of which one has TAVID 0, it counts as not
// linked.
bool CBComic::isLinked() const
{
    if (!CBCollectible::isLinked())
        return false;
    return m_isTPB ? allSectionsLinked() : true;
}

// True for a comic without sections, as all_of holds for an empty range. A paperback with no
// sections is therefore linked as soon as it has its own link.
bool CBComic::allSectionsLinked() const
{
    return std::all_of(Stories().begin(), Stories().end(),
                       [](const Object* s) { return s->valueForKey(u"TAVID").toInt() > 0; });
}

bool CBComic::hasUnlinkedSections() const
{
    return std::any_of(Stories().begin(), Stories().end(), [](const Object* s) {
        const Value id = s->valueForKey(u"TAVID");
        // Three forms mean "not linked": no value, an empty text, and the number 0, which covers
        // the "0" that unlink stores. With no sections the answer is false, in step with
        // allSectionsLinked answering true.
        return id.isNil() || id.toString().isEmpty() || id.toInt() == 0;
    });
}

// An ordinary comic loses its own id and keeps its sections' ids; for a trade paperback the
// sections are unlinked too, because isLinked counts them.
void CBComic::unlink()
{
    clearTavID();
    if (!m_isTPB)
        return;
    for (Object* story : Stories()) {
        // Tested before the write below, which replaces the nil value with "0" and would make the
        // two cases look alike. A section that had no id value leaves the edit date untouched.
        if (!story->valueForKey(u"TAVID").isNil())
            updateLastEditDate();
        story->setValueForKey(u"TAVID", Value(QStringLiteral("0")));
    }
}

// --- Titles -------------------------------------------------------------------------------------

Value CBComic::issueFull() const
{
    // The format setting is handed over as a callable and not as a value, so issueFullText decides
    // if and when it is read.
    return issueFullText(m_issueNumber, m_issueExtension, [this] {
        return Value::fromVariant(setting(QStringLiteral("kPreferencesIssueNumberFormat")));
    });
}

// Each separator is placed before the part it introduces, and only when something already stands
// there. Crossover "Eclipse", arc "Dawn", title "First Light" and subtitle "Prelude" give "Eclipse
// - Dawn, First Light - Prelude"; title and subtitle alone give "First Light - Prelude".
QString CBComic::fullTitleString() const
{
    QString text = displayNameOf(valueForKey(u"Crossover"));
    const QString arc = displayNameOf(valueForKey(u"StoryArc"));
    if (!arc.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + arc;
    if (!m_title.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + m_title;
    if (!m_subTitle.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + m_subTitle;
    return text;
}

QString CBComic::fullTitleStringSort() const
{
    QString text;
    if (const QString crossover = sortNameOf(valueForKey(u"Crossover")); !crossover.isEmpty())
        text += crossover + QStringLiteral(" - ");
    if (const QString arc = sortNameOf(valueForKey(u"StoryArc")); !arc.isEmpty())
        text += arc + QStringLiteral(", ");
    if (const QString title = theSortTitle(); !title.isEmpty())
        text += title;
    if (!m_subTitle.isEmpty())
        text += QStringLiteral(" - ") + m_subTitle;
    return text;
}

// Empty parts are left out before joining, so no double blanks or lone "#" appear. Series "Orbit",
// issue 7 and title "First Light" give "Orbit #7 First Light"; without an issue the text is "Orbit
// First Light".
QString CBComic::outlineTitle() const
{
    QStringList parts;
    if (const QString series = displayNameOf(valueForKey(u"Series")); !series.isEmpty())
        parts << series;
    if (const QString issue = issueFull().toString(); !issue.isEmpty())
        parts << u'#' + issue;
    if (const QString title = fullTitleString(); !title.isEmpty())
        parts << title;
    return parts.join(u' ');
}

// Falls back in steps: series with issue as "Orbit #7", then the bare issue without "#", then the
// title. A comic with a series but no issue is named by its title alone.
QString CBComic::undoString() const
{
    const QString series = displayNameOf(valueForKey(u"Series"));
    const QString issue = issueFull().toString();
    if (!series.isEmpty() && !issue.isEmpty())
        return series + QStringLiteral(" #") + issue;
    if (!issue.isEmpty())
        return issue;
    return m_title;
}

// The letter comes from the series object and not from the comic's title; a comic without a series
// gives an empty text.
QString CBComic::alphabetBarFirstLetter() const
{
    const auto* series = dynamic_cast<const Reflectable*>(valueForKey(u"Series").toObject());
    return series ? series->valueForKey(u"firstLetter").toString() : QStringLiteral("");
}

// Gives a date only when the year, month and day are all present and form a real day. Year 2024
// with month 2 and no day gives an invalid QDateTime, and so does 2024-2-30, which QDate rejects.
// mergeAsTPB uses this invalid result to decide whether a date is still needed.
QDateTime CBComic::releaseDate() const
{
    const qint64 y = Value(m_releaseYear).toInt();
    const qint64 m = Value(m_releaseMonth).toInt();
    const qint64 d = Value(m_releaseDay).toInt();
    if (y == 0 || m == 0 || d == 0)
        return {};
    const QDate date{int(y), int(m), int(d)};
    return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::LocalTime) : QDateTime();
}

Value CBComic::releaseDateString() const
{
    return getDateStringFromYear(Value(m_releaseYear), Value(m_releaseMonth), Value(m_releaseDay));
}

QString CBComic::releaseDateSortString() const
{
    return dateSortText(m_releaseYear, m_releaseMonth, m_releaseDay);
}

void CBComic::validateDateParts()
{
    CBBaseBookCollectible::validateDateParts();
    // Every comic a save writes comes here: the names are literals, not a text made for each.
    const auto clear = [this](InternedText CBComic::*member, const QString& field, int upper) {
        if (isNumber(Value(this->*member), field, 0, upper))
            assign(member, QString());
    };
    clear(&CBComic::m_releaseYear, QStringLiteral("Year"), 9999);
    clear(&CBComic::m_releaseMonth, QStringLiteral("Month"), 12);
    clear(&CBComic::m_releaseDay, QStringLiteral("Day"), 31);
}

// --- Credits by role ----------------------------------------------------------------------------

void CBComic::updateCreditWithPerson(CBCreditPerson* person, qint64 roleID)
{
    // With a person the credit is added and other credits of that role remain. Without one, every
    // credit of the role is removed, so a null person means "clear this role" and not "do
    // nothing".
    if (person) {
        addCredit(person, roleID);
        return;
    }
    // Detaching alone would leave credit records that belong to nothing.
    std::vector<Object*> dropped;
    // The credits are gathered first and removed in a second loop, because removing them here
    // would change the set being walked.
    for (Object* credit : Creators())
        if (credit->valueForKey(u"RoleID").toInt() == roleID)
            dropped.push_back(credit);
    for (Object* credit : dropped) {
        removeFromMany(*propertyNamed(u"Creators"), credit);
        // Without a context the credit can be detached but not deleted.
        if (context())
            context()->deleteObject(*credit);
    }
}

// The field tables decide the role id, looked up by the metadata key. The fallback serves when
// there is no delegate or when it does not know the role: updateInker asks for "dfInker" and uses
// 4 if no answer comes.
void CBComic::updateRole(const char* metadataKey, int fallbackID, CBCreditPerson* person)
{
    std::optional<int> id;
    if (const CBApplicationDelegate* metadata = CBApplicationDelegate::shared())
        id = metadata->roleIDForRole(QString::fromLatin1(metadataKey));
    updateCreditWithPerson(person, id.value_or(fallbackID));
}

// Defines one setter per role, each passing its key and fallback id to updateRole. The methods
// must exist under exactly these names, because staticClassInfo registers them by member pointer.
#define CV_COMIC_ROLE_DROP(name, key, id)                                                          \
    void CBComic::name(CBCreditPerson* person)                                                     \
    {                                                                                              \
        updateRole(key, id, person);                                                               \
    }
CV_COMIC_ROLE_DROP(updateWriter, "dfWriter", 1)
CV_COMIC_ROLE_DROP(updateArtist, "dfArtist", 2)
CV_COMIC_ROLE_DROP(updatePenciler, "dfPenciler", 3)
CV_COMIC_ROLE_DROP(updateInker, "dfInker", 4)
CV_COMIC_ROLE_DROP(updateColorist, "dfColorist", 5)
CV_COMIC_ROLE_DROP(updateLetterer, "dfLetterer", 6)
CV_COMIC_ROLE_DROP(updatePlotter, "dfPlotter", 7)
CV_COMIC_ROLE_DROP(updateScripter, "dfScripter", 8)
CV_COMIC_ROLE_DROP(updateLayouts, "dfLayouts", 9)
CV_COMIC_ROLE_DROP(updatePainter, "dfPainter", 10)
CV_COMIC_ROLE_DROP(updateSeparator, "dfSeparator", 11)
CV_COMIC_ROLE_DROP(updateCoverArtist, "dfCoverArtist", 12)
CV_COMIC_ROLE_DROP(updateCoverPenciler, "dfCoverPenciler", 13)
CV_COMIC_ROLE_DROP(updateCoverPainter, "dfCoverPainter", 14)
CV_COMIC_ROLE_DROP(updateCoverInker, "dfCoverInker", 15)
CV_COMIC_ROLE_DROP(updateCoverColorist, "dfCoverColorist", 16)
CV_COMIC_ROLE_DROP(updateCoverSeparator, "dfCoverSeparator", 17)
CV_COMIC_ROLE_DROP(updateTranslator, "dfTranslator", 18)
CV_COMIC_ROLE_DROP(updateEditor, "dfEditor", 19)
CV_COMIC_ROLE_DROP(updateEditorInChief, "dfEditorInChief", 20)
CV_COMIC_ROLE_DROP(updateUserRole1, "dfUserRole1", 21)
CV_COMIC_ROLE_DROP(updateUserRole2, "dfUserRole2", 22)
CV_COMIC_ROLE_DROP(updateUserRole3, "dfUserRole3", 23)
#undef CV_COMIC_ROLE_DROP

// --- Covers and files
// -----------------------------------------------------------------------------

QString CBComic::generateImageFileName(int tag) const
{
    const auto* series = dynamic_cast<const CBItem*>(valueForKey(u"Series").toObject());
    const QString seriesName = series ? series->valueForKey(u"DisplayName").toString() : QString();
    // Other images, and comics whose series is missing or nameless, get their name from the base
    // class. Past this test the series pointer cannot be null, since a null series leaves
    // seriesName empty.
    if (tag != CoverNames::Backdrop || seriesName.isEmpty())
        return CBCollectible::generateImageFileName(tag);
    // All comics of a series share one backdrop, named by the series and keeping its capitals.
    static const QRegularExpression runs(QStringLiteral("([^a-zA-Z0-9_\\-]+)"));
    // The name is cut to 25 characters first, then each run of other characters becomes one
    // underscore. Series 42 named "Star-Age: Blue & Gold" gives "42_d_Star-Age_Blue_Gold.jpg". The
    // number is the series' id and not the comic's, which is what lets its comics arrive at the
    // same file name.
    QString base = seriesName.left(25);
    base.replace(runs, QStringLiteral("_"));
    return QStringLiteral("%1_d_%2.jpg").arg(series->uniqueID()).arg(base);
}

// Stores the name on the series, so the change shows in every comic that belongs to it. The answer
// is true even when there is no series and nothing was stored.
bool CBComic::saveLookupItemsBackdrop(const QString& fileName)
{
    if (auto* series = dynamic_cast<Reflectable*>(valueForKey(u"Series").toObject()))
        series->setValueForKey(u"Backdrop", Value(fileName));
    return true;
}

// The base class runs for each tag, and its answer stands except for the series backdrop, where
// the answer tells whether the series' own Backdrop differs from the new value.
bool CBComic::setCover(const QString& storedValue, const QString& oldFile, int tag)
{
    const bool changed = CBCollectible::setCover(storedValue, oldFile, tag);
    if (tag != CoverNames::SeriesBackdrop)
        return changed;
    // Read before saveLookupItemsBackdrop overwrites it; taken afterwards, the comparison below
    // would find both values equal.
    const QString previous = Series() ? Series()->Backdrop() : QString();
    saveLookupItemsBackdrop(storedValue);
    return previous != storedValue;
}

QString CBComic::frontCoverImageLocation() const
{
    const auto files = coverFiles();
    if (!files)
        return {};
    // The front cover wins, and the preview art stands in when there is none. With neither, or
    // without cover files, the location is empty.
    if (!FrontCover().isEmpty())
        return files->location(FrontCover());
    return m_previewArt.isEmpty() ? QString() : files->location(m_previewArt);
}

// Goes to the CBCollectible method directly and so bypasses the preview-art fallback that
// frontCoverImageLocation adds in this class.
QString CBComic::frontCoverImageLocationForUpload() const
{
    return CBCollectible::frontCoverImageLocation();
}

QString CBComic::previewArtImageLocation() const
{
    const auto files = coverFiles();
    return files && !m_previewArt.isEmpty() ? files->location(m_previewArt) : QString();
}

// Adds this class's own image attribute to the base class's keys. A further attribute that names
// an image file belongs in this list too.
QStringList CBComic::coverKeys() const
{
    return CBBaseBookCollectible::coverKeys() << QStringLiteral("PreviewArt");
}

bool CBComic::isCoverNamedElsewhere(const QString& storedValue) const
{
    if (CBBaseBookCollectible::isCoverNamedElsewhere(storedValue))
        return true;
    // Sections carry a FrontCover of their own that may name the same file, so they are counted as
    // well. The comic must have a context here, as it is used without a test.
    FetchRequest request;
    request.entityName = QStringLiteral("ComicStory");
    request.predicate = Predicate::equals(QStringLiteral("FrontCover"), Value(storedValue));
    const std::optional<qint64> sections = context()->count(request);
    // As for items: when the store cannot say, the file is kept.
    return !sections || *sections > 0;
}

QString CBComic::filesWithTypeID(qint64 typeID) const
{
    QStringList urls;
    for (const Object* link : RankedRecords::byRank(toMany(*propertyNamed(u"LocalLinks")))) {
        // A negative type id switches the filter off and lists links of each type. Links without a
        // URL are left out below, so the joined text has no empty entries; two links give "a.jpg;
        // b.jpg" in rank order.
        if (typeID >= 0 && link->valueForKey(u"TypeID").toInt() != typeID)
            continue;
        const Value url = link->valueForKey(u"URL");
        if (!url.isNil())
            urls << url.toString();
    }
    return urls.join(QStringLiteral("; "));
}

ImageSearchKeywords CBComic::getImageKeywords() const
{
    return ComicImageSearchTerms::keywords(*this);
}

ImageSearchKeywords CBComic::getAdditionalKeywords() const
{
    return ComicImageSearchTerms::additionalKeywords();
}

ImageSearchParams CBComic::getImageParams() const
{
    return ComicImageSearchTerms::params(*this);
}

ImageSearchParams CBComic::getNotificationParams() const
{
    return ComicImageSearchTerms::notificationParams(*this);
}

void CBComic::exportXMLToString(QString& xml) const
{
    const CBApplicationDelegate* metadata = CBApplicationDelegate::shared();
    if (!metadata) {
        // Without the tables no field could be named; an empty element would pass for a comic.
        CV_DEBUG(QStringLiteral("No field tables: the comic's XML is not written"));
        return;
    }
    ItemXmlWriter::forEnvironment(*metadata, environment()).exportXMLToString(*this, xml);
}

void CBComic::exportNimboraXMLToString(QString& xml) const
{
    // On this early return the caller's text is left as it was, neither cleared nor partly
    // written.
    const CBApplicationDelegate* metadata = CBApplicationDelegate::shared();
    if (!metadata) {
        CV_DEBUG(QStringLiteral("No field tables: the comic's cloud XML is not written"));
        return;
    }
    // The writer is a named local so that whatever elements() refers to stays alive until the
    // export on the next line is done.
    const ItemXmlWriter writer = ItemXmlWriter::forEnvironment(*metadata, environment());
    CloudItemXml(writer.elements()).exportNimboraXMLToString(*this, xml);
}

QString CBComic::itemXPath() const
{
    return CloudItemXml::itemXPath();
}

void CBComic::updateConflictWithSyncItemWithXML(const QString& xml)
{
    CloudItemXml::updateConflictWithSyncItemWithXML(*this, xml.toUtf8());
}

namespace
{

// The names generateSearchField still looks up, interned once: a search text is built for every
// changed item of a save.
struct SearchFieldKeys {
    static KeyId key(const char* name) { return Keys::intern(QString::fromLatin1(name)); }
    template <size_t N>
    static std::array<KeyId, N> keys(const char* const (&names)[N])
    {
        // N is deduced from the braced list and must equal the size of the array being
        // initialised. A name added to a list without raising the count in its member's type does
        // not compile.
        std::array<KeyId, N> ids{};
        for (size_t i = 0; i < N; ++i)
            ids[i] = key(names[i]);
        return ids;
    }

    std::array<KeyId, 6> texts = keys({"Title", "Plot", "ISBN", "Notes", "UserText1", "UserText2"});
    KeyId plot = key("Plot");
    KeyId notes = key("Notes");
    KeyId tags = key("Tags");
    KeyId genres = key("Genres");
    KeyId localLinks = key("LocalLinks");
    KeyId onlineLinks = key("OnlineLinks");
    KeyId creditPerson = key("CreditPerson");
    KeyId characterPerson = key("CharacterPerson");
    KeyId stories = key("Stories");
    KeyId creators = key("Creators");
    KeyId characters = key("Characters");
    KeyId displayName = key("DisplayName");
    KeyId description = key("Description");
    KeyId rank = key("Rank");
    KeyId number = key("UniqueID");
    // The comic's own attributes the text shows: the texts above, its subtitle, its number, and
    // the user-defined values (kept in one stored text).
    std::array<KeyId, 3> ownAttributes = keys({"SubTitle", "Index", "userDefinedValuesXML"});
    // The relationships whose members' names or records the text shows; the pick-list values of
    // the user-defined fields show in its user-defined part. The country, language, age, colour,
    // store, condition and the loans show nowhere in it.
    std::array<KeyId, 19> relationships =
        keys({"PrintedBy", "Edition", "Location", "Format", "Publisher", "Imprint", "Series",
              "SeriesGroup", "Crossover", "StoryArc", "Owner", "Tags", "Genres", "Stories",
              "Creators", "Characters", "LocalLinks", "OnlineLinks", "UserDefinedLookupItem"});
    // Those whose members are the comic's records: their part ends the text.
    std::array<KeyId, 5> records =
        keys({"Stories", "Creators", "Characters", "LocalLinks", "OnlineLinks"});

    // Interned on the first call and shared from then on, so later searches compare ids instead of
    // building key texts.
    static const SearchFieldKeys& shared()
    {
        static const SearchFieldKeys keys;
        return keys;
    }
};

} // namespace

// Answers whether a change to the property can alter the search text: true for Title or Series,
// false for Color. The key lists must stay in step with what generateSearchFieldWithPieces reads,
// for a property added there but not here would be reported as not shown.
bool CBComic::searchTextShows(const PropertyInfo& property) const
{
    const SearchFieldKeys& k = SearchFieldKeys::shared();
    const auto among = [&property](const auto& keys) {
        return std::find(keys.begin(), keys.end(), property.key) != keys.end();
    };
    if (property.isRelationship())
        return among(k.relationships);
    return among(k.texts) || among(k.ownAttributes);
}

// Narrower than searchTextShows: it picks the relationships whose members make up the records'
// part. Tags and Genres are lists too, but their names stand in the head, so they answer false.
bool CBComic::searchTextShowsRecords(const PropertyInfo& property) const
{
    const SearchFieldKeys& k = SearchFieldKeys::shared();
    return property.isRelationship() &&
           std::find(k.records.begin(), k.records.end(), property.key) != k.records.end();
}

namespace
{

// The pieces of the own part a later build may take from the text held: the plot, the notes,
// and the records' part.
constexpr size_t kRecordsPiece = 2;

// The parts of a search text in the order they are met, each distinct text once, joined into
// one buffer sized beforehand: a save builds the text of every comic it changed.
class SearchTextParts
{
public:
    // Answers where the text stands in the joined text: where it was added, or where the same
    // text stands already.
    SearchedUserValues::Piece add(const QString& text)
    {
        // An empty text is not stored, which keeps blank lines out of the result. Explicit zeros
        // record "known to be empty", unlike the default Piece returned below for a position that
        // cannot be used.
        if (text.isEmpty())
            return {0, 0};
        // Texts count as the same only when they are equal as a whole. A title that merely occurs
        // inside the plot is still added as its own line.
        const auto same = std::find(m_parts.begin(), m_parts.end(), text);
        // The records' part can be taken again as a whole only while each of its lines is a
        // text of its own that no part before it repeats.
        if (m_headParts >= 0 &&
            ((same != m_parts.end() && same - m_parts.begin() < m_headParts) ||
             text.contains(u'\n')))
            m_recordsTakenAgain = false;
        // With "Saga" added first it stands at 0 and m_length becomes 5, counting the newline
        // after it. "One" then stands at 5 and m_length becomes 9, while adding "Saga" again
        // answers place 0 and adds nothing.
        const qsizetype at =
            same != m_parts.end() ? m_places[same - m_parts.begin()] : m_length;
        if (same == m_parts.end()) {
            m_length += text.size() + 1;
            m_parts.push_back(text);
            m_places.push_back(at);
        }
        // A Piece holds 32-bit positions. The text is already added by now, so an oversized one
        // still appears in the result and merely loses its reusable place.
        if (at + text.size() > std::numeric_limits<qint32>::max())
            return {};
        return {qint32(at), qint32(text.size())};
    }
    // The shown name of a pick-list value, person or owner. All of them hold it as their own
    // text; a value of another kind answers it by its key.
    void addName(const Object* value)
    {
        // Unset relationships may be passed straight in, as a null value adds nothing.
        if (!value)
            return;
        if (const auto* named = dynamic_cast<const PickListValue*>(value))
            add(named->DisplayName());
        else
            add(value->valueForKey(SearchFieldKeys::shared().displayName).toString());
    }
    // The names of the members, ranked, or of the persons they credit under `personKey`.
    void addNames(const ObjectSet& members, KeyId personKey)
    {
        for (const Object* member : ranked(members))
            addMemberName(*member, personKey);
    }
    // The members in ascending rank, ties in the order of their number, as
    // RankedRecords::byRank orders them; sorted in one buffer kept for the whole text, as a
    // comic holds many short lists.
    std::span<const Object* const> ranked(const ObjectSet& members)
    {
        // A single member needs no ordering.
        m_sorted.clear();
        if (members.size() < 2) {
            for (const Object* member : members)
                m_sorted.push_back(member);
            return {m_sorted.data(), size_t(m_sorted.size())};
        }
        const SearchFieldKeys& k = SearchFieldKeys::shared();
        m_ranked.clear();
        for (const Object* member : members) {
            // The bindings for the rank and number keys are looked up per class, not per member.
            // The reference is used at once, before another call could move the array behind it.
            const KeyedClass& keys = keyedClass(member->classInfo());
            m_ranked.push_back({read(*member, keys.rank, k.rank).toDouble(),
                                read(*member, keys.number, k.number).toInt(), m_ranked.size(),
                                member});
        }
        // Ties keep the members' order by their place, so no stable sort (and its buffer) is
        // needed.
        std::sort(m_ranked.begin(), m_ranked.end(), [](const Ranked& a, const Ranked& b) {
            // Rank decides, then the unique number, then the place in the set, so no two entries
            // compare equal and the order is fixed. Members with rank and number (2, 9), (1, 7)
            // and (1, 5) come out as (1, 5), (1, 7), (2, 9).
            if (a.rank != b.rank)
                return a.rank < b.rank;
            if (a.number != b.number)
                return a.number < b.number;
            return a.place < b.place;
        });
        for (const Ranked& entry : m_ranked)
            m_sorted.push_back(entry.object);
        // The span points into m_sorted, which the next call to ranked refills. A caller that
        // ranks another list inside its loop has to copy the span first.
        return {m_sorted.data(), size_t(m_sorted.size())};
    }
    // The texts added so far are the head; what follows, the records' part.
    void endHead()
    {
        // Must be called once, after the last head text and before the first record text. From
        // here on add can switch m_recordsTakenAgain off, and nothing switches it on again.
        m_headParts = m_parts.size();
        m_headLength = m_length;
        m_recordsTakenAgain = true;
    }
    // Takes `records`, the records' part of a text built before, as this text's: false, and
    // nothing taken, when one of its lines repeats a text of the head, which the records' texts
    // would then not show again.
    bool takeRecords(const QString& records)
    {
        // Every line is checked before anything is stored, so after a false answer the parts are
        // unchanged and the caller can go on to add the records one by one.
        for (const QStringView line : QStringTokenizer(records, u'\n')) {
            if (std::find(m_parts.begin(), m_parts.end(), line) != m_parts.end())
                return false;
        }
        if (!records.isEmpty()) {
            // The whole block goes in as one part although it may hold several lines. Later calls
            // to add would not recognise its single lines, so nothing may be added after it; the
            // caller joins at once.
            m_parts.push_back(records);
            m_places.push_back(m_length);
            m_length += records.size() + 1;
        }
        return true;
    }
    // Where the records' part stands in the joined text, when a later build may take it again.
    SearchedUserValues::Piece recordsPiece() const
    {
        // Three answers are possible: a default Piece when the part may not be reused, explicit
        // zeros when there are no records, and otherwise the place and length of the block.
        if (m_headParts < 0 || !m_recordsTakenAgain)
            return {};
        if (m_parts.size() == m_headParts)
            return {0, 0};
        // m_length counts a newline after the last part, which joined() does not write, hence the
        // 1 taken off. With a head length of 5 and the single record text "One", m_length is 9 and
        // the size is 3.
        const qsizetype size = m_length - 1 - m_headLength;
        if (m_length > std::numeric_limits<qint32>::max())
            return {};
        return {qint32(m_headLength), qint32(size)};
    }
    QString joined() const
    {
        QString text;
        // m_length is one more than needed, as it counts a final newline, so appending below stays
        // within the reserved space.
        text.reserve(m_length);
        for (const QString& part : m_parts) {
            // This test works as "not the first part" because add and takeRecords do not store
            // empty parts.
            if (!text.isEmpty())
                text += u'\n';
            text += part;
        }
        return text;
    }

private:
    // What a class answers under the keys the ordering and the credits read, found once for
    // every member of the class.
    struct KeyedClass {
        // These pointers are borrowed from the class descriptions. The rank and number bindings
        // may be null, in which case read() asks the object by its key.
        const ClassInfo* info = nullptr;
        const KeyBinding* rank = nullptr;
        const KeyBinding* number = nullptr;
        const PropertyInfo* person = nullptr; // under `personKey`, a relationship to one
        KeyId personKey = kNoKey;
    };
    struct Ranked {
        double rank;
        qint64 number;
        qsizetype place;
        const Object* object;
    };

    // A comic's lists involve few classes, so a linear search is enough. The reference returned
    // holds until a call with a new class, because growing the array may move its elements.
    KeyedClass& keyedClass(const ClassInfo& info)
    {
        auto found = std::find_if(m_classes.begin(), m_classes.end(),
                                  [&info](const KeyedClass& c) { return c.info == &info; });
        if (found != m_classes.end())
            return *found;
        const SearchFieldKeys& k = SearchFieldKeys::shared();
        m_classes.push_back({&info, info.binding(k.rank), info.binding(k.number)});
        return m_classes.back();
    }
    // Without a binding the key is one the class does not know: it answers it as it would.
    static Value read(const Object& object, const KeyBinding* binding, KeyId key)
    {
        return binding ? object.valueForBinding(*binding) : object.valueForKey(key);
    }
    void addMemberName(const Object& member, KeyId personKey)
    {
        // Without a person key the member is itself the thing named, as with tags and genres. With
        // one, the member is a credit or character record and the name is that of the person it
        // points to.
        if (personKey == kNoKey) {
            addName(&member);
            return;
        }
        // The records of one list are of one class: its person is found once for them all.
        KeyedClass& keys = keyedClass(member.classInfo());
        // The lookup is repeated only when the same class is read under another key. A property
        // that is not a to-one relationship is dropped, which sends the member through valueForKey
        // instead.
        if (keys.personKey != personKey) {
            keys.personKey = personKey;
            keys.person = member.classInfo().property(personKey);
            if (keys.person && keys.person->kind != PropertyKind::ToOne)
                keys.person = nullptr;
        }
        if (keys.person)
            addName(member.toOne(*keys.person));
        else
            addName(dynamic_cast<const Object*>(member.valueForKey(personKey).toObject()));
    }

    // m_parts and m_places run in parallel: entry i of one belongs to entry i of the other, so
    // both must be pushed together.
    QVarLengthArray<QString, 32> m_parts;
    QVarLengthArray<qsizetype, 32> m_places; // where each part starts in the joined text
    qsizetype m_length = 0;
    // While this is -1, add skips its reuse check and recordsPiece gives a default Piece.
    qsizetype m_headParts = -1; // -1: the head not ended yet
    qsizetype m_headLength = 0;
    bool m_recordsTakenAgain = false;
    QVarLengthArray<KeyedClass, 8> m_classes;
    QVarLengthArray<Ranked, 16> m_ranked;
    QVarLengthArray<const Object*, 16> m_sorted;
};

} // namespace

// willRead has to run before text.text(), as it announces the read that brings the value in from
// the store. The reference returned points into the SparseText passed in.
const QString& CBComic::longText(KeyId key, const SparseText& text) const
{
    // Long texts are read from the store on first use; a stored comic's first read brings those
    // of every comic the save holds.
    if (const PropertyInfo* property = classInfo().property(key))
        willRead(*property);
    return text.text();
}

// Passing no pieces also means the records' part is always built anew, because its reuse depends
// on having somewhere to report the place.
QString CBComic::generateSearchField() const
{
    return generateSearchFieldWithPieces(nullptr);
}

// Builds the head first, then either takes over the records' part of the text held or walks the
// stories, credits, characters and links. Piece 0 is the plot, 1 the notes and 2 the records'
// part; when `pieces` is given, their places in the new text are written there for a later build.
QString CBComic::generateSearchFieldWithPieces(SearchedUserValues::Pieces* pieces) const
{
    const SearchFieldKeys& k = SearchFieldKeys::shared();
    // A fixed order, so the stored text does not change when nothing else did. The comic's own
    // values are read as it holds them: the text is built for every comic a save changed.
    SearchTextParts texts;
    const auto members = [](const Object& owner, KeyId key) -> const ObjectSet& {
        // The property is dereferenced without a test, so the key must name a to-many relationship
        // of the owner's class. The owner's own description is asked, which lets the lambda serve
        // both comics and sections.
        return owner.toMany(*owner.classInfo().property(key));
    };
    // A long text not read since the comic's own save stored its search text is taken from
    // that text, where it stands unchanged, instead of being read from the store for every
    // comic a save rebuilds and let go again after it.
    const ItemUserDefinedValues* values = userDefinedValuesIfMade();
    // Null when no user-defined values object was made or it holds no searched text. Each long
    // text is then read as usual and the records are built anew.
    const SearchedUserValues* held =
        values && values->searched() ? &*values->searched() : nullptr;
    const auto addLongText = [&](KeyId key, const SparseText& text, size_t piece) {
        const PropertyInfo* property = classInfo().property(key);
        std::optional<QString> kept;
        // The text held is used only while the property is still a fault. Once loaded, the value
        // may have been edited, so it is read from the comic itself.
        if (held && property && isFault(*property))
            kept = held->storedPiece(piece, context());
        // The place comes from add and not from the old text, since a changed title or ISBN shifts
        // what follows. A plot equal to the title gets the title's place.
        const SearchedUserValues::Piece at = texts.add(kept ? *kept : longText(key, text));
        if (pieces)
            (*pieces)[piece] = at;
    };
    texts.add(m_title);
    addLongText(k.plot, m_plot, 0);
    texts.add(m_isbn);
    addLongText(k.notes, m_notes, 1);
    texts.add(m_userText1);
    texts.add(m_userText2.text());
    // Unset entries are null and are skipped by addName. The order is part of the stored result:
    // rearranging it would change the search text of comics nobody edited.
    for (const Object* value : std::initializer_list<const Object*>{
             m_printedBy, m_edition, m_location, m_format, m_publisher, m_imprint, m_series,
             m_seriesGroup, m_crossover, m_storyArc})
        texts.addName(value);
    texts.add(m_subTitle);
    texts.addNames(members(*this, k.tags), kNoKey);
    texts.addNames(members(*this, k.genres), kNoKey);
    texts.addName(m_owner);
    // An index of 0 stands for "no number" and is left out.
    if (m_index != 0)
        texts.add(QString::number(m_index));
    // The records' part is taken as the text held shows it when the save changed none of the
    // comic's lists of them and nothing in a record (whose own save builds the whole text): the
    // stories, credits and characters are neither read nor ranked again.
    texts.endHead();
    // Reuse needs a place to report to, a text held and records unchanged since it was built. If
    // any is missing, the code below builds the part from the records.
    if (pieces && held && !m_recordsSearchTextStale) {
        const std::optional<QString> records = held->storedPiece(kRecordsPiece, context());
        // Even unchanged records can be refused. If a section is titled "Prologue" and the comic
        // is now given that same title, the old block would repeat the line; takeRecords answers
        // false, and the full build below lets add drop the repeat.
        if (records && texts.takeRecords(*records)) {
            (*pieces)[kRecordsPiece] = texts.recordsPiece();
            return texts.joined();
        }
    }
    // Copied out of the buffer: a section's own lists are ranked in it too.
    const auto stories = texts.ranked(members(*this, k.stories));
    for (const Object* section :
         QVarLengthArray<const Object*, 8>(stories.begin(), stories.end())) {
        const auto* story = dynamic_cast<const CBComicStory*>(section);
        if (!story)
            continue;
        // Pointers are taken to the texts the accessors return by reference, so no text is copied
        // merely to be looked at; add copies those it keeps.
        for (const QString* text : {&story->Title(), &story->SubTitle(), &story->UserText1(),
                                    &story->UserText2(), &story->Plot(), &story->Notes()})
            texts.add(*text);
        texts.addName(story->Series());
        texts.addNames(members(*story, k.creators), k.creditPerson);
        texts.addNames(members(*story, k.characters), k.characterPerson);
    }
    // The comic's own credits follow those of its sections. A person already met in a section is
    // not listed twice, because add drops equal names.
    texts.addNames(members(*this, k.creators), k.creditPerson);
    texts.addNames(members(*this, k.characters), k.characterPerson);
    // Of a link the description is searched, not its URL.
    for (KeyId key : {k.localLinks, k.onlineLinks})
        for (const Object* link : texts.ranked(members(*this, key)))
            texts.add(link->valueForKey(k.description).toString());
    // This is a default Piece when a record repeated a head text or held a line break, as a
    // section's plot of two paragraphs does. The next build then has no block to take and walks
    // the records again.
    if (pieces)
        (*pieces)[kRecordsPiece] = texts.recordsPiece();
    return texts.joined();
}

// --- Duplication
// ----------------------------------------------------------------------------------

void CBComic::didDuplicateFrom(const CBItem& source)
{
    CBBaseBookCollectible::didDuplicateFrom(source);
    const auto* comic = dynamic_cast<const CBComic*>(&source);
    // When the source is another kind of item, or there is no context to create copies in, the
    // base class's part of the duplication is all that happens.
    if (!comic || !context())
        return;
    // The pick-list values themselves are shared: the copy points to the same objects as its
    // source.
    for (const char* key : kComicPickLists)
        setValueForKey(QString::fromLatin1(key), comic->valueForKey(QString::fromLatin1(key)));
    // Sections are duplicated and not shared, since they belong to one comic and are deleted with
    // it by the cascade rule. Walking them by rank adds the copies in the source's order.
    for (const CBComicStory* story : comic->rankedStories()) {
        if (CBItem* copy = CBItem::duplicate(*story, *context()))
            addToMany(*propertyNamed(u"Stories"), copy);
    }
    // Comes last, as the mirrored texts are read from the relationships set above.
    loadTransients();
}

// --- Issue runs
// -----------------------------------------------------------------------------------

void CBComic::determineHaveOrWant(const CBCollectible& item, QStringList& have, QStringList& wanted,
                                  const Value& issueNumber, const QString& extension)
{
    // The issue number is preferred and the extension serves when there is none. An item with
    // neither cannot be listed and is skipped.
    const QString number = issueNumber.isNil() ? QString() : issueNumber.toString();
    const QString issue = number.isEmpty() ? extension : number;
    if (issue.isEmpty())
        return;
    // Numbers are padded to two places, so 7 becomes " 7" and 12 stays "12", while "Annual" passes
    // unchanged. generateSequences strips the padding again.
    const QString entry =
        beginsWithInteger(issue)
            ? QString::asprintf("%2lld", static_cast<long long>(Value(issue).toInt()))
            : issue;
    // Items being sold are still at hand and count as had; items on order count as wanted. Any
    // other status puts the issue in neither list.
    switch (item.CollectionStatus()) {
    case InCollection:
    case ForSale:
        have << entry;
        break;
    case Wanted:
    case OnOrder:
        wanted << entry;
        break;
    default:
        break;
    }
}

// Entries " 1", " 2", " 3", " 5" and "12" give "1-3", "5" and "12". Repeats are dropped before
// sorting, because a second " 3" next to the first differs by 0 and not by 1 and would break the
// run.
QStringList CBComic::generateSequences(const QStringList& entries)
{
    // A set answers "seen before?" at once: a long series has thousands of entries.
    QStringList sorted;
    QSet<QString> seen;
    for (const QString& e : entries) {
        if (!seen.contains(e)) {
            seen.insert(e);
            sorted << e;
        }
    }
    // Entries are compared as numbers, so " 9" comes before "10" and "100" after both. Stable
    // sorting keeps entries of equal value in the order they came.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return Value(a).toInt() < Value(b).toInt();
    });
    // Only numbered entries form runs: a named issue ("Annual") has no neighbour. Entries come
    // padded for sorting; the padding never reaches the joined text ("1-3, 5, 7-8").
    QStringList result;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        if (beginsWithInteger(sorted[i])) {
            // Each entry is compared with its direct neighbour, so for 7, 8, 10 the run starting
            // at 7 stops with j on 8. i then jumps past j, which is at least i, so the outer loop
            // always advances.
            while (j + 1 < sorted.size() && beginsWithInteger(sorted[j + 1]) &&
                   Value(sorted[j + 1]).toInt() == Value(sorted[j]).toInt() + 1)
                ++j;
        }
        if (j > i)
            result << CBString::stringByTrimmingLeadingWhitespace(sorted[i]) + u'-' +
                          CBString::stringByTrimmingLeadingWhitespace(sorted[j]);
        else
            result << CBString::stringByTrimmingLeadingWhitespace(sorted[i]);
        i = j + 1;
    }
    return result;
}

// --- Trade-paperback merge
// ------------------------------------------------------------------------

void CBComic::mergeAsTPB(const std::vector<CBComic*>& comics)
{
    // Turns each comic into a section of this one and fills gaps from the comics in the order
    // given. The source comics are read but not deleted here, and without a context nothing
    // happens.
    ObjectContext* ctx = context();
    if (!ctx)
        return;
    for (const CBComic* comic : comics) {
        if (!comic)
            continue;
        if (CBComicStory* story = CBComicStory::createTPBStoryFromComic(*comic, *ctx)) {
            addToMany(*propertyNamed(u"Stories"), story);
            // The section is already in the set, so its size is the new rank: the first gets 1,
            // and one added to a paperback with three sections gets 4.
            story->setRank(Stories().size());
        }
        for (const char* key :
             {"Series", "Age", "SeriesGroup", "Edition", "Crossover", "StoryArc", "Imprint"}) {
            const QString k = QString::fromLatin1(key);
            // The first comic that has a value supplies it, and one already set on the paperback
            // is kept. A list with a different value in each comic thus ends with that of the
            // first.
            if (!valueForKey(k).toObject() && comic->valueForKey(k).toObject())
                setValueForKey(k, comic->valueForKey(k));
        }
        // The three parts are taken together, so dates of two comics are not mixed. If the first
        // comic has a year and month but no day, the date stays invalid and the next comic's parts
        // replace all three.
        if (!releaseDate().isValid()) {
            for (const char* key : {"ReleaseDay", "ReleaseMonth", "ReleaseYear"})
                setValueForKey(QString::fromLatin1(key),
                               comic->valueForKey(QString::fromLatin1(key)));
        }
        for (const Object* character : RankedRecords::byRank(comic->Characters())) {
            const auto* person =
                dynamic_cast<const Object*>(character->valueForKey(u"CharacterPerson").toObject());
            if (!person || hasCharacter(person))
                continue;
            // The person is looked up again by name in this comic's context, and the result may be
            // another object than the one read from the source. That is why hasCharacter is asked
            // a second time; the credits below follow the same pattern.
            if (auto* mine = objectWithEntityNameAndProperty(
                    QStringLiteral("CharacterPerson"), QStringLiteral("DisplayName"),
                    person->valueForKey(u"DisplayName"), *ctx))
                if (!hasCharacter(mine))
                    addCharacter(mine);
        }
        // A person keeps every role: deduplicating by person alone would lose the second role
        // once the merged comics are deleted.
        for (const Object* credit : RankedRecords::byRank(comic->Creators())) {
            const auto* person =
                dynamic_cast<const Object*>(credit->valueForKey(u"CreditPerson").toObject());
            const qint64 role = credit->valueForKey(u"RoleID").toInt();
            // The test is on person and role together: someone who is both writer and artist gets
            // two credits, while the same role found in two comics gives one.
            if (!person || hasCredit(person, role))
                continue;
            if (auto* mine = objectWithEntityNameAndProperty(
                    QStringLiteral("CreditPerson"), QStringLiteral("DisplayName"),
                    person->valueForKey(u"DisplayName"), *ctx))
                if (!hasCredit(mine, role))
                    addCredit(mine, role);
        }
        loadTransients();
    }
    // Set even when the list was empty. From here on isLinked and unlink take the sections into
    // account.
    setValueForKey(u"IsTPB", Value(true));
}

// Gives null when the context does not create a comic; otherwise the new paperback is returned
// already merged.
CBComic* CBComic::createTPB(const std::vector<CBComic*>& comics, ObjectContext& context)
{
    auto* paperback = dynamic_cast<CBComic*>(context.insertNewObject(u"Comic"));
    if (paperback)
        paperback->mergeAsTPB(comics);
    return paperback;
}

CBComic* CBComic::mergeComicsIntoTPB(CBComic* paperback, const std::vector<CBComic*>& comics,
                                     ObjectContext& context)
{
    // An empty list gives null even when a paperback was passed, which is then left untouched;
    // callers cannot treat null as "creation failed" alone.
    if (comics.empty())
        return nullptr;
    if (!paperback)
        return createTPB(comics, context);
    // An existing paperback is merged in its own context. The `context` parameter matters only
    // when a new one has to be made.
    paperback->mergeAsTPB(comics);
    return paperback;
}

// --- XML field parsers ---------------------------------------------------------------------------

bool CBComic::mayReplace(const Value& current) const
{
    // Detail queries always replace what is there. Any other load replaces when told to override
    // or when the field is unset or an empty text; a relationship that already points to an object
    // is kept.
    const int queryType = xmlLoadState().queryType;
    if (queryType == FieldUpdateDecision::kDetailsForAdding ||
        queryType == FieldUpdateDecision::kDetailsForUpdating)
        return true;
    if (shouldOverrideExistingValues() || current.isNil())
        return true;
    return !current.isObject() && current.toString().isEmpty();
}

// An absent element leaves the field alone, whereas one that is present but empty writes an empty
// text if replacing is allowed. Entities are decoded first, so "Salt &amp; Iron" is stored as
// "Salt & Iron".
void CBComic::parsePlainText(const QString& key, const XmlNode& element)
{
    if (!element || !mayReplace(valueForKey(key)))
        return;
    setValueForKey(key, Value(EscapedStrings::stringByDecodingHTMLEntities(element.text())));
}

void CBComic::parsePickList(const QString& key, const QString& entity, const XmlNode& element)
{
    if (!element || !context() || !mayReplace(valueForKey(key)))
        return;
    const QString name = EscapedStrings::stringByDecodingHTMLEntities(element.text());
    // An empty name would make a nameless pick-list value.
    if (name.isEmpty())
        return;
    // Looks the value up by its shown name, so that comics with the same name can share one entry.
    // The cast picks the Reflectable base that Value stores and valueForKey callers cast back
    // from.
    if (CBItem* value = objectWithEntityNameAndProperty(entity, QStringLiteral("DisplayName"),
                                                        Value(name), *context()))
        setValueForKey(key, Value(static_cast<Reflectable*>(value)));
}

void CBComic::parseTitle(const XmlNode& element)
{
    parsePlainText(QStringLiteral("Title"), element);
}

void CBComic::parseSubtitle(const XmlNode& element)
{
    parsePlainText(QStringLiteral("SubTitle"), element);
}

void CBComic::parsePlot(const XmlNode& element)
{
    parsePlainText(QStringLiteral("Plot"), element);
}

void CBComic::parseIssueExtension(const XmlNode& element)
{
    parsePlainText(QStringLiteral("IssueExtension"), element);
}

void CBComic::parseEdition(const XmlNode& element)
{
    parsePickList(QStringLiteral("Edition"), QStringLiteral("Edition"), element);
}

void CBComic::parseCrossover(const XmlNode& element)
{
    parsePickList(QStringLiteral("Crossover"), QStringLiteral("Crossover"), element);
}

void CBComic::parseStoryArc(const XmlNode& element)
{
    parsePickList(QStringLiteral("StoryArc"), QStringLiteral("StoryArc"), element);
}

void CBComic::parseSeriesGroup(const XmlNode& element)
{
    parsePickList(QStringLiteral("SeriesGroup"), QStringLiteral("SeriesGroup"), element);
}

void CBComic::parseComicCoverPrice(const XmlNode& element)
{
    const int queryType = xmlLoadState().queryType;
    // Registered under the key "parseCoverPrice:", so a lookup by that name arrives here. Detail
    // queries store the parsed price whatever the field holds; other loads, and an absent element,
    // go to the inherited parser.
    if (element && (queryType == FieldUpdateDecision::kDetailsForAdding ||
                    queryType == FieldUpdateDecision::kDetailsForUpdating)) {
        setValueForKey(u"CoverPrice", Value(CBTAvUtils::parseCurrency(element.text())));
        return;
    }
    parseCoverPrice(element);
}

void CBComic::parseTradePaperback(const XmlNode& element)
{
    if (!element || !shouldOverrideExistingValues())
        return;
    // The attribute decides when present, with any number but 0 meaning true. Otherwise the
    // trimmed text must be exactly "Yes": " Yes " gives true, "yes" gives false.
    const bool paperback = element.hasAttribute("boolvalue")
                               ? Value(element.attribute("boolvalue")).toInt() != 0
                               : element.text().trimmed() == QLatin1String("Yes");
    setValueForKey(u"IsTPB", Value(paperback));
}

void CBComic::parseStories(const XmlNode& element)
{
    // The tables of the running load come first and the shared ones stand in. Each section needs
    // them, so without either nothing is read.
    const CBApplicationDelegate* metadata = xmlLoadState().metadata;
    if (!metadata)
        metadata = CBApplicationDelegate::shared();
    if (!element || !metadata || !context() || !shouldOverrideExistingValues())
        return;
    const PropertyInfo& stories = *propertyNamed(u"Stories");
    // Sections are added after those already present; nothing is removed or matched against them
    // here.
    for (const XmlNode& section : element.children("section")) {
        auto* story = dynamic_cast<CBComicStory*>(
            newObjectWithEntityName(QStringLiteral("ComicStory"), *context()));
        if (!story)
            continue;
        story->parseStory(section, *metadata);
        // Taken before the section is added, hence the 1: with two sections present the new one
        // gets rank 3. mergeAsTPB reaches the same numbering by reading the size after adding.
        story->setRank(qint64(toMany(stories).size() + 1));
        addToMany(stories, story);
    }
}

} // namespace cv::model
