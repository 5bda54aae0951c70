/*
 * Holds what the kinds of collection item share: their attributes, search text, stored
 * user-defined values, cover files and XML readers. A change passes through didChange or
 * didChangeMembers, which mark the search text stale; willSave then rebuilds as little of it as
 * the marks allow. The dirty mark, the scaled cover size and the user-defined values share one
 * packed attribute, so it must be read before a part of it is changed. Cover paths met while
 * parsing wait in memory until saveCovers turns them into files. Several methods near the end
 * throw until a subclass supplies them.
 */
#include "model/entities/CBCollectible.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/RankedRecords.h"
#include "model/entities/SyncStatusNotice.h"

#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "foundation/CBTAvUtils.h"
#include "foundation/EscapedStrings.h"
#include "foundation/Scrambler.h"
#include "foundation/XmlNode.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/NotificationCenter.h"
#include "model/core/ObjectContext.h"
#include "model/core/TextFold.h"
#include "model/core/UndoSink.h"
#include "model/core/XmlNodeValue.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"
#include "model/entities/CBOwner.h"
#include "model/entities/CoverNames.h"
#include "model/entities/CoverPaths.h"
#include "model/entities/CoverUpload.h"
#include "model/entities/ImageFile.h"
#include "registry/AbstractMethodError.h"
#include "registry/CBApplicationDelegate.h"
#include "registry/UserDefinedFieldRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>

namespace cv::model
{

namespace
{

// The pieces stand in a fixed order: dirty mark, size, then the values. loadFromUDFXML cuts them
// off from the front in that same order, so storedTextAhead and the reader must change together.
const QString kDirtyPiece = QStringLiteral("<dirty>1</dirty>");
const QString kDirtyEnd = QStringLiteral("</dirty>");
const QString kSizeEnd = QStringLiteral("</scaledimagesize>");

// The edit mark and the cover size, as an item's stored values text holds them ahead of the
// values; most items carry the mark alone, and share the one text of it.
QString storedTextAhead(int dirty, qint64 scaledImageSize)
{
    // A size of 0, or the -1 of an item whose text was not read yet, writes no piece, and a
    // missing piece is read back as 0. The dirty mark works the same way.
    if (scaledImageSize <= 0)
        return dirty > 0 ? kDirtyPiece : QString();
    QString text;
    if (dirty > 0)
        text += kDirtyPiece;
    text += QStringLiteral("<scaledimagesize>%1</scaledimagesize>").arg(scaledImageSize);
    return text;
}

// Undo of a cover file write or removal: the file's old content comes back, or the file written
// goes. Holds nothing itself; each step carries its path and bytes, so it outlives every context.
class CoverFileUndo final : public UndoReplayer
{
public:
    void replay(const UndoStep& step, UndoDirection direction) override
    {
        // Nil bytes mean that there was no file at that moment. Undoing a first write therefore
        // removes the file, and so does redoing a removal, whose step has no new value; in the
        // other cases the bytes are written back to the path in step.key.
        const Value& bytes = direction == UndoDirection::Undo ? step.oldValue : step.newValue;
        if (!bytes.isNil()) {
            CoverFiles::writeFile(step.key, bytes.toVariant().toByteArray());
            return;
        }
        // The folder travels as the step's first attribute. saveCoverData and removeCoverFiles put
        // it there, so an attribute added to those steps must come after it.
        const QString folder =
            step.attributes.empty() ? QString() : step.attributes.front().second.toString();
        CoverFiles::removeFile(CoverRemoval{QString(), step.key, folder});
    }
};

UndoReplayer& coverFileUndo()
{
    // One shared instance without state lives until the program ends, so a recorded step can refer
    // to it after the item that made the step is gone.
    static CoverFileUndo replayer;
    return replayer;
}

Value bytesValue(const std::optional<QByteArray>& bytes)
{
    // Nil stands for "no file" in an undo step, which replay reads as an order to remove the file.
    return bytes ? Value::fromOther(QVariant(*bytes)) : Value();
}

bool isZero(const Value& value)
{
    // Texts are tested by their integer value too, so a field holding the text "0" counts as unset
    // for setFieldDefaults. Values of other kinds are not zero.
    if (value.isNumber() || value.isString())
        return value.toInt() == 0;
    return false;
}

// "file://" and a query cut off an imported record's image path.
QString localImagePath(QString path)
{
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query >= 0)
        path.truncate(query);
    return CBString::removeFileString(path);
}

} // namespace

const ClassInfo& CBCollectible::staticClassInfo()
{
    // Built once, on the first call. The names are the keys that didChange, the parsers and the
    // fetch predicates compare against as plain text, so renaming one here means changing those
    // places as well. The list after a derived value names the properties it is made from; a new
    // input to such a method belongs in its list.
    static const auto info =
        ClassBuilder<CBCollectible>(QStringLiteral("CBCollectible"), EntityNames::Collectible,
                                    &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("Title"), &CBCollectible::m_title)
            .attr(QStringLiteral("TitleSort"), &CBCollectible::m_titleSort)
            .attr(QStringLiteral("Notes"), &CBCollectible::m_notes)
            .lazy()
            .attr(QStringLiteral("UserText1"), &CBCollectible::m_userText1)
            .attr(QStringLiteral("UserText2"), &CBCollectible::m_userText2)
            .attr(QStringLiteral("CollectionStatus"), &CBCollectible::m_collectionStatus)
            .attr(QStringLiteral("Index"), &CBCollectible::m_index)
            .attr(QStringLiteral("Quantity"), &CBCollectible::m_quantity)
            .attr(QStringLiteral("MyRating"), &CBCollectible::m_myRating)
            .attr(QStringLiteral("TAVID"), &CBCollectible::m_tavId)
            .attr(QStringLiteral("TAVLastRevision"), &CBCollectible::m_tavLastRevision)
            .attr(QStringLiteral("NimboraHash"), &CBCollectible::m_nimboraHash)
            .readOnFirstUse()
            .attr(QStringLiteral("FrontCover"), &CBCollectible::m_frontCover)
            .attr(QStringLiteral("BackCover"), &CBCollectible::m_backCover)
            .attr(QStringLiteral("LastEditDate"), &CBCollectible::m_lastEditDate)
            .attr(QStringLiteral("LastSubmissionDate"), &CBCollectible::m_lastSubmissionDate)
            .attr(QStringLiteral("PurchaseDay"), &CBCollectible::m_purchaseDay)
            .attr(QStringLiteral("PurchaseMonth"), &CBCollectible::m_purchaseMonth)
            .attr(QStringLiteral("PurchaseYear"), &CBCollectible::m_purchaseYear)
            .attr(QStringLiteral("PurchasePrice"), &CBCollectible::m_purchasePrice)
            .attr(QStringLiteral("CurrentValue"), &CBCollectible::m_currentValue)
            .attr(QStringLiteral("userDefinedValuesXML"), &CBCollectible::m_userDefinedValuesXML)
            .attr(QStringLiteral("SearchText"), &CBCollectible::m_searchText)
            .rebuiltBySave()
            .attr(QStringLiteral("SearchTextFolded"), &CBCollectible::m_searchTextFolded)
            .rebuiltBySave()
            .readByTriggers()
            .toOne(QStringLiteral("Owner"), &CBCollectible::m_owner, QStringLiteral("Owner"),
                   QStringLiteral("Collectibles"))
            .foreignKey(QStringLiteral("owner_id"))
            .toMany(QStringLiteral("Tags"), &CBCollectible::m_tags, QStringLiteral("Tag"),
                    QStringLiteral("Comics"))
            .manyToMany(QStringLiteral("comic_tag"))
            .derived(QStringLiteral("tagsString"), &CBCollectible::tagsString,
                     {QStringLiteral("Tags")})
            .derived(QStringLiteral("tagsStringSort"), &CBCollectible::tagsStringSort,
                     {QStringLiteral("Tags")})
            .toMany(QStringLiteral("UserDefinedLookupItem"),
                    &CBCollectible::m_userDefinedLookupItems,
                    QStringLiteral("UserDefinedLookupItem"), QStringLiteral("BaseBookCollectibles"))
            .manyToMany(QStringLiteral("comic_udf_value"))
            .toOne(QStringLiteral("LastLoan"), &CBCollectible::m_lastLoan, QStringLiteral("Loan"),
                   QStringLiteral("CollectibleLast"))
            .foreignKey(QStringLiteral("last_loan_id"))
            .toMany(QStringLiteral("LoanHistory"), &CBCollectible::m_loanHistory,
                    QStringLiteral("Loan"), QStringLiteral("CollectibleHistory"))
            .deleteRule(DeleteRule::Cascade)
            .transient(QStringLiteral("ownerString"), &CBCollectible::m_ownerString)
            .derived(QStringLiteral("titleString"), &CBCollectible::titleString,
                     &CBCollectible::setTitleString, {QStringLiteral("Title")})
            .derived(QStringLiteral("theSortTitle"), &CBCollectible::theSortTitle,
                     {QStringLiteral("Title"), QStringLiteral("TitleSort")})
            .derived(QStringLiteral("TitleFirstLetter"), &CBCollectible::TitleFirstLetter,
                     {QStringLiteral("Title")})
            .derived(QStringLiteral("collectionStatusString"),
                     &CBCollectible::collectionStatusString, {QStringLiteral("CollectionStatus")})
            .derived(QStringLiteral("isLinked"), &CBCollectible::isLinked,
                     {QStringLiteral("TAVID")})
            .op(QStringLiteral("autoSetIncrementedIndex"), &CBCollectible::autoSetIncrementedIndex)
            .op(QStringLiteral("updateLastEditDate"), &CBCollectible::updateLastEditDate)
            .op(QStringLiteral("parseTAVID:"), &CBCollectible::parseTAVID)
            .op(QStringLiteral("parseCollectionStatus:"), &CBCollectible::parseCollectionStatusNode)
            .op(QStringLiteral("parseQuantity:"), &CBCollectible::parseQuantity)
            .op(QStringLiteral("parseMyRating:"), &CBCollectible::parseMyRating)
            .op(QStringLiteral("parseLastEditDate:"), &CBCollectible::parseLastEditDate)
            .op(QStringLiteral("parseTags:"), &CBCollectible::parseTags)
            .op(QStringLiteral("parseLoan:"), &CBCollectible::parseLoan)
            .op(QStringLiteral("parsePurchasePrice:"), &CBCollectible::parsePurchasePrice)
            .op(QStringLiteral("parseCurrentPrice:"), &CBCollectible::parseCurrentPrice)
            .op(QStringLiteral("parseUserDefinedValues:"), &CBCollectible::parseUserDefinedValues)
            .op(QStringLiteral("parseFrontCover:"), &CBCollectible::parseFrontCover)
            .op(QStringLiteral("parseBackCover:"), &CBCollectible::parseBackCover)
            .op(QStringLiteral("parsePreviewCover:"), &CBCollectible::parsePreviewCover)
            .op(QStringLiteral("parseBackdrop:"), &CBCollectible::parseBackdrop)
            .derived(QStringLiteral("coverFront"), &CBCollectible::coverFront)
            .derived(QStringLiteral("coverBack"), &CBCollectible::coverBack)
            .derived(QStringLiteral("coverPreview"), &CBCollectible::coverPreview)
            .derived(QStringLiteral("coverMoviePoster"), &CBCollectible::coverMoviePoster)
            .derived(QStringLiteral("coverBackdrop"), &CBCollectible::coverBackdrop)
            .derived(QStringLiteral("checkedTavID"), &CBCollectible::checkedTavID,
                     {QStringLiteral("TAVID")})
            .derived(QStringLiteral("purchaseDateString"), &CBCollectible::purchaseDateString,
                     {QStringLiteral("PurchaseYear"), QStringLiteral("PurchaseMonth"),
                      QStringLiteral("PurchaseDay")})
            .derived(QStringLiteral("purchaseDateSortString"),
                     &CBCollectible::purchaseDateSortString,
                     {QStringLiteral("PurchaseYear"), QStringLiteral("PurchaseMonth"),
                      QStringLiteral("PurchaseDay")})
            .derived(QStringLiteral("xmlPurchaseDate"), &CBCollectible::xmlPurchaseDate,
                     {QStringLiteral("PurchaseYear"), QStringLiteral("PurchaseMonth"),
                      QStringLiteral("PurchaseDay")})
            .build();
    return *info;
}

// --- Lifecycle --------------------------------------------------------------------------------

void CBCollectible::awakeFromInsert()
{
    CBItem::awakeFromInsert();
    m_frontCoverVersion = 0;
    // A new item is clean and has nothing stored yet.
    m_itemIsDirty = 0;
    m_scaledImageSize = 0;
    // Counts as read although nothing was: there is no stored text yet, and reading it later could
    // only put the mark and the size set since then back.
    m_storedStateRead = true;
    m_searchTextStale = true;
    if (NimboraHash().isEmpty()) {
        // Set as a primitive value, the way setIndexPrimitive numbers a new item, so the identity
        // given at creation adds no undo step.
        if (const PropertyInfo* p = propertyNamed(u"NimboraHash"))
            setPrimitiveValue(*p, Value(CBString::UUID()));
    }
}

void CBCollectible::awakeFromFetch()
{
    CBItem::awakeFromFetch();
    // Here -1 means "not read yet". The packed text is opened by readStoredState on first use, so
    // fetching many items unpacks none of them.
    m_itemIsDirty = -1;
    m_scaledImageSize = -1;
    m_storedStateRead = false;
    m_frontCoverVersion = 0;
    // The row's search text was made of the row's values.
    m_valuesTextSearched = true;
    m_searchedFromStoredValues = false;
}

void CBCollectible::autoSetUniqueID()
{
    CBItem::autoSetUniqueID();
    // An existing hash stays, since it identifies the item; a missing one is filled in with a
    // reported change, unlike in awakeFromInsert.
    if (NimboraHash().isEmpty())
        setNimboraHash(CBString::UUID());
}

void CBCollectible::loadTransients()
{
    // Loading is no edit: the text is filled without a change report or undo step.
    m_ownerString = m_owner ? m_owner->valueForKey(u"DisplayName").toString() : QString();
    CBItem::loadTransients();
}

void CBCollectible::unloadTransients()
{
    m_ownerString = QString();
    CBItem::unloadTransients();
}

// Keeps three marks that willSave reads. m_searchTextStale says that the text is out of date in
// some way, m_ownSearchTextStale that the part made from the item's own fields is, and
// m_recordsSearchTextStale that its related records must be read again. A change of the
// user-defined values sets the first alone, which allows the cheapest rebuild.
void CBCollectible::didChange(const PropertyInfo& property, const Value& oldValue)
{
    // The counter is part of imageUID, so the image's id changes along with the picture.
    if (property.name == QLatin1String("FrontCover") ||
        property.name == QLatin1String("PreviewArt"))
        ++m_frontCoverVersion;
    if (property.name == QLatin1String("SearchText")) {
        // Whoever writes the text (an undo step too), its folded copy follows.
        assignUnread(&CBCollectible::m_searchTextFolded,
                     m_searchText.isNull() ? QString()
                                           : TextFold(true, true).fold(m_searchText.text()));
        // What is remembered about the values in the text belongs to the text before this change.
        // storeSearchText sets it anew after its own write.
        forgetSearchedUserValues();
    } else if (property.name != QLatin1String("SearchTextFolded") &&
               property.name != QLatin1String("LastEditDate") && searchTextShows(property)) {
        // The edit date is in no search text: stamping many items (re-numbering them all, say)
        // rebuilds only the texts of those whose searchable values changed. Likewise setting a
        // price, a rating or a country on every comic builds no text.
        m_searchTextStale = true;
        if (property.name == QLatin1String("userDefinedValuesXML")) {
            // The stored values are no longer those the held text was made of. endUserTextRewrite
            // puts these marks back when it knows that the values stayed the same.
            m_valuesTextSearched = false;
            m_searchedFromStoredValues = false;
        } else {
            m_ownSearchTextStale = true;
            if (property.isRelationship() && searchTextShowsRecords(property))
                m_recordsSearchTextStale = true;
            // The held text no longer shows this long text as it is now.
            if (property.lazy)
                forgetSearchedUserValues();
        }
    }
    CBItem::didChange(property, oldValue);
}

void CBCollectible::didChangeMembers(const PropertyInfo& property, Object* member, bool added)
{
    // Adding and removing a member count alike, since either one changes what the text shows.
    if (searchTextShows(property)) {
        m_searchTextStale = true;
        // The links to the pick-list values of user-defined fields follow those values.
        if (property.name != QLatin1String("UserDefinedLookupItem"))
            m_ownSearchTextStale = true;
        if (searchTextShowsRecords(property))
            m_recordsSearchTextStale = true;
    }
    CBItem::didChangeMembers(property, member, added);
}

// Date parts are settled first, so the texts built afterwards show the cleaned values. Then the
// cheapest sufficient rebuild is chosen: the whole text for a new item, the own part when a field
// of the item changed, or just the user-defined values. With no mark set, a stored item's text
// stays untouched.
void CBCollectible::willSave()
{
    willSaveDateParts();
    // The values of others that show in search texts, then this item's own text. A change of
    // another's value (a renamed publisher) builds the whole text there, whatever this item
    // changed itself.
    CBItem::willSave();
    // A new item's records tell it nothing of their changes (their saves leave its text to it).
    if (isInserted())
        updateSearchField();
    else if (m_ownSearchTextStale)
        updateSearchFieldKeepingRecords();
    else if (m_searchTextStale)
        updateSearchFieldForUserValues();
}

void CBCollectible::willSaveDateParts()
{
    // Every item a save writes comes here: the names are literals, not a text made for each.
    struct Part {
        InternedText CBCollectible::*member;
        QString field;
        int upper;
    };
    for (const Part& part : {Part{&CBCollectible::m_purchaseYear, QStringLiteral("Year"), 9999},
                             Part{&CBCollectible::m_purchaseMonth, QStringLiteral("Month"), 12},
                             Part{&CBCollectible::m_purchaseDay, QStringLiteral("Day"), 31}}) {
        // An unset part is skipped, so the test and the assignment concern texts that are really
        // there.
        const QString& text = this->*part.member;
        if (!text.isNull() && isNumber(Value(text), part.field, 0, part.upper))
            assign(part.member, QString());
    }
}

void CBCollectible::setTitle(const QString& title)
{
    assign(&CBCollectible::m_title, title);
}

void CBCollectible::setTAVID(const QString& tavId)
{
    assign(&CBCollectible::m_tavId, tavId);
}

const QString& CBCollectible::SearchText() const
{
    // The text is read from the store on first use, not with the rest of the item.
    if (const PropertyInfo* property = propertyNamed(u"SearchText"))
        willRead(*property);
    return m_searchText;
}

void CBCollectible::setSearchText(const QString& text)
{
    assign(&CBCollectible::m_searchText, text);
}

QString CBCollectible::buildSearchText() const
{
    // Composes the text from scratch and returns it. Nothing is stored and no stale mark changes,
    // unlike in the update methods below.
    return SearchedUserValues::compose(generateSearchField(),
                                       userDefinedValues().getUserDefinedValues(), context());
}

// The result of the update methods comes from storeSearchText: true when a text was written and
// the write changed the attribute, false when the text was known to be the same.
bool CBCollectible::updateSearchField()
{
    // Asked for a change this item may not have noted (a record's own, a renamed person): its
    // records are read as they are now.
    m_recordsSearchTextStale = true;
    return updateSearchFieldKeepingRecords();
}

bool CBCollectible::updateSearchFieldKeepingRecords()
{
    SearchedUserValues::Pieces pieces;
    const QString own = generateSearchFieldWithPieces(&pieces);
    // Dropped after the text is made, so that the generator can still see the mark while it
    // decides whether to read the records again.
    m_recordsSearchTextStale = false;
    return storeSearchText(own, knownSearchText(), pieces);
}

// Avoids generating the own part: it is cut out of the held text with the help of what is
// remembered about the values in it, and joined with the values as they are now. When the item is
// new, its own part is stale, nothing is remembered or the cut fails, the whole text is built
// instead.
bool CBCollectible::updateSearchFieldForUserValues()
{
    if (isInserted() || m_ownSearchTextStale)
        return updateSearchField();
    const auto& searched = userDefinedValues().searched();
    if (!searched)
        return updateSearchField();
    // The text this item's own last change stored is taken as it was made, not read back from
    // the store only to be compared with it.
    QString held = knownSearchText();
    // Null means that the text is not known without the store; here it is needed to cut the own
    // part out, so it is read after all.
    if (held.isNull())
        held = SearchText();
    const std::optional<QString> own = searched->ownPartOf(held, context());
    // The own part is the one built before: its long texts stand where they stood.
    return own ? storeSearchText(*own, held, searched->pieces()) : updateSearchField();
}

QString CBCollectible::knownSearchText() const
{
    const PropertyInfo* property = propertyNamed(u"SearchText");
    // An attribute already in memory answers directly. For one still unread, the text remembered
    // at the last rebuild serves, and null is returned when there is none; storeSearchText then
    // writes without comparing. The store is not read here.
    if (!property || !isFault(*property))
        return m_searchText.text();
    const ItemUserDefinedValues* values = userDefinedValuesIfMade();
    return values && values->searched() ? values->searched()->storedText(context()) : QString();
}

// Joins the own part with the values and stores the result. The values come from the cheapest
// source that has them: those remembered from an earlier rebuild, then the forms in the stored
// text, and last the item's list of values, which may have to be made for it.
bool CBCollectible::storeSearchText(const QString& own, const QString& held,
                                    SearchedUserValues::Pieces pieces)
{
    ItemUserDefinedValues& values = userDefinedValues();
    // Values not read yet are taken from the stored text as they stand there: reading every
    // item's list only for its search text (a credit or an edition set on many items) would
    // make each item's values and links, and keep them. Those read so for the held text are
    // taken again while the stored text stays as it was (a second such edit).
    std::optional<SearchedUserValues> kept;
    if (m_searchedFromStoredValues && !values.isLoaded() && values.searched() &&
        !values.searched()->storedText(context()).isNull())
        kept = values.searched();
    // Empty when the earlier values cannot be used again; the stored forms are tried next, and
    // they too can be missing.
    std::optional<QString> again = kept ? kept->composeAgain(own, context()) : std::nullopt;
    std::optional<SearchedUserValues::Forms> forms;
    if (!again)
        forms = values.storedForms();
    // Kept in a local because writing the text below runs didChange, which resets the member
    // through forgetSearchedUserValues.
    const bool fromStoredValues = again || forms;
    // The text keeps `held` when it is the same.
    SearchedUserValues::Composed composed;
    if (again) {
        // Reusing the held string keeps one copy of an equal text in memory rather than two.
        composed.text = !held.isNull() && *again == held ? held : *again;
        composed.searched = kept->madeAgain(context(), composed.text, pieces, own.size());
    } else if (forms) {
        composed = SearchedUserValues::composed(own, std::move(*forms), context(), pieces, held);
    } else {
        composed = SearchedUserValues::composed(own, values.getUserDefinedValues(), context(),
                                                pieces, held);
    }
    m_searchTextStale = false;
    m_ownSearchTextStale = false;
    // A text known to be held already is not written again. One not known is written whether
    // or not it changed, not read to compare: the store's index follows only a folded text that
    // differs.
    const bool same = !held.isNull() && composed.text == held;
    const bool changed = !same && assignUnread(&CBCollectible::m_searchText, composed.text);
    // Must follow the write: didChange forgets the remembered values when SearchText changes, so
    // setting them earlier would lose them.
    values.setSearched(std::move(composed.searched));
    m_searchedFromStoredValues = fromStoredValues;
    // The values read from here on are not known to be those of the held text.
    m_valuesTextSearched = false;
    return changed;
}

void CBCollectible::forgetSearchedUserValues()
{
    // The list of values is not made just to be emptied; an item without one has nothing to
    // forget.
    if (ItemUserDefinedValues* values = userDefinedValuesIfMade())
        values->setSearched(std::nullopt);
    m_valuesTextSearched = false;
    m_searchedFromStoredValues = false;
}

void CBCollectible::didReadUserDefinedValues()
{
    ItemUserDefinedValues& values = userDefinedValues();
    // Read from the fetched row's text (or one rewritten only for its edit mark and cover size):
    // the values its search text was made of.
    if (m_valuesTextSearched && !values.searched() && !isInserted())
        values.setSearched(SearchedUserValues::of(values.getUserDefinedValues(), context()));
}

void CBCollectible::setNimboraHash(const QString& hash)
{
    assign(&CBCollectible::m_nimboraHash, hash);
}

void CBCollectible::setCollectionStatus(qint64 status)
{
    assign(&CBCollectible::m_collectionStatus, status);
}

void CBCollectible::setOwnerString(const QString& owner)
{
    assign(&CBCollectible::m_ownerString, owner);
}

QVariant CBCollectible::setting(const QString& key) const
{
    // Without an environment the answer is an invalid QVariant, which reads as false, 0 or an
    // empty list, so callers can convert it without a test of their own.
    const ModelEnvironment* env = environment();
    return env ? env->userDefault(key) : QVariant();
}

// --- Running index ----------------------------------------------------------------------------

void CBCollectible::setIndexPrimitive(qint64 index)
{
    // A new item takes its number without an undo step of its own; a stored one must still be
    // marked changed, or the number would not be saved.
    if (isInserted()) {
        if (const PropertyInfo* p = propertyNamed(u"Index"))
            setPrimitiveValue(*p, Value(index));
    } else {
        assign(&CBCollectible::m_index, index);
    }
}

// Takes the next number from the preferences and moves the counter on. With 41 stored the item
// gets 41 and the preference becomes 42; with nothing stored the item gets 1 and the preference 2.
void CBCollectible::autoSetIncrementedIndex()
{
    const QVariant next = setting(kPreferencesIndexNumber);
    const qint64 index = next.isValid() ? next.toLongLong() : 1;
    setIndexPrimitive(index);
    ModelEnvironment* env = environment();
    // With automatic counting off the preference stays, so the next item is given the same number
    // again.
    if (env && setting(kPreferencesAutoIncrementIndexNumber).toBool())
        env->setPreference(QString(kPreferencesIndexNumber), index + 1);
}

// The item takes the stored number and the counter then goes down by one: with 7 stored, the item
// gets 7 and the preference becomes 6. Without a stored number both become 0, where
// autoSetIncrementedIndex starts at 1.
void CBCollectible::decreaseIndexNumber()
{
    const QVariant next = setting(kPreferencesIndexNumber);
    setIndexPrimitive(next.toLongLong());
    ModelEnvironment* env = environment();
    if (env && setting(kPreferencesAutoIncrementIndexNumber).toBool())
        env->setPreference(QString(kPreferencesIndexNumber),
                           next.isValid() ? next.toLongLong() - 1 : 0);
}

// --- Texts read on first use ----------------------------------------------------------------

const QString& CBCollectible::TAVID() const
{
    // The property is looked up by name once and then reused for later calls. willRead has to come
    // before the member is returned, since the member may not hold its text until then.
    static const PropertyInfo& property = *staticClassInfo().property(u"TAVID");
    willRead(property);
    return m_tavId;
}

const QString& CBCollectible::NimboraHash() const
{
    // Code in this class asks for the hash through this getter, not the member, because the hash
    // may still be unread.
    static const PropertyInfo& property = *staticClassInfo().property(u"NimboraHash");
    willRead(property);
    return m_nimboraHash;
}

const QString& CBCollectible::FrontCover() const
{
    // The front cover methods go through this getter for the same reason: an unread member would
    // look like an item without a cover.
    static const PropertyInfo& property = *staticClassInfo().property(u"FrontCover");
    willRead(property);
    return m_frontCover;
}

// --- Link state -------------------------------------------------------------------------------

bool CBCollectible::isLinked() const
{
    const QString& id = TAVID();
    // An empty id, the "0" that clearTavID writes and the never-link mark count as unlinked alike.
    return !(id.isEmpty() || id == QLatin1String("0") || id == kNeverLinkTavID);
}

bool CBCollectible::shouldAskAboutLinking() const
{
    const QString& id = TAVID();
    // Tests for the never-link mark alone, so an item that is linked already also answers true.
    return id.isNull() || id != kNeverLinkTavID;
}

void CBCollectible::neverAskAboutLinking()
{
    // A linked item keeps its id; the mark replaces just an empty id, a "0" or the mark itself.
    if (!isLinked())
        setTAVID(QString(kNeverLinkTavID));
}

void CBCollectible::clearTavID()
{
    // An id that was never set makes clearing no edit, so the date stays and the item is not
    // marked dirty. The id becomes "0" in either case, which also replaces a never-link mark.
    if (!TAVID().isNull())
        updateLastEditDate();
    setTAVID(QStringLiteral("0"));
}

QString CBCollectible::checkedTavID() const
{
    const QString& id = TAVID();
    // The never-link mark stays inside: it is answered as "0", like an item without an id.
    if (id == kNeverLinkTavID || id.isEmpty())
        return QStringLiteral("0");
    return id;
}

void CBCollectible::parseTAVID(const QString& text)
{
    QString incoming = text;
    // An incoming "0" says just that the record has no link, so the wish not to be asked survives
    // it. A real id replaces the mark, and the item is then linked.
    if (TAVID() == kNeverLinkTavID && incoming == QLatin1String("0"))
        incoming = QString(kNeverLinkTavID);
    setTAVID(incoming);
}

// --- Titles and sort keys ---------------------------------------------------------------------

QString CBCollectible::titleString() const
{
    // The same setting is read by titleForSorting, so that the list is sorted by the title it
    // shows.
    return setting(kPreferencesShowSortTitlesForCollectibles).toBool() ? theSortTitle()
                                                                       : m_title.text();
}

QString CBCollectible::theSortTitle() const
{
    QString title = m_titleSort.text().trimmed();
    // A sort title of blanks counts as none. The leading word is removed from whichever text was
    // chosen, so an entered sort title can lose its first word as well.
    if (title.isEmpty())
        title = m_title;
    return CBString::stringByRemovingFirstWordInArray(
        title, setting(kPreferencesTitleSort).toStringList());
}

QString CBCollectible::titleForSorting() const
{
    // The plain title is used when sorting by sort titles is off and they are not shown either.
    // Once they are shown they also decide the order, whatever the first setting says.
    if (setting(kPreferencesDoNotSortOnSortTitle).toBool() &&
        !setting(kPreferencesShowSortTitlesForCollectibles).toBool())
        return m_title;
    return theSortTitle();
}

QString CBCollectible::firstLetter() const
{
    return m_title.isEmpty() ? QString() : m_title.text().left(1);
}

// Works on the title as shown, so it follows the sort title setting. "300 Days" goes under "0-9",
// ".dot" under "-..-" and "atlas" under "A"; an empty title gives a null text.
QString CBCollectible::TitleFirstLetter() const
{
    const QString title = titleString();
    if (title.isEmpty())
        return QString();
    const QChar first = title.front();
    if (first.isDigit())
        return QStringLiteral("0-9");
    if (first == QLatin1Char('.'))
        return QStringLiteral("-..-");
    return QString(first).toUpper();
}

QString CBCollectible::dynamicFirstLetter(const CBApplicationDelegate& metadata) const
{
    return firstLettersAt(firstLetterKeyPath(metadata));
}

QString CBCollectible::firstLetterKeyPath(const CBApplicationDelegate& metadata) const
{
    // The answer depends on the settings and the column table, not on this item's values, so one
    // path can serve firstLettersAt for many items. A missing setting or an unknown column gives
    // an empty path, and with it no letters.
    const QString key = setting(kPreferencesFirstLetterField).toString();
    if (key.isEmpty())
        return QString();
    const CBTableColumnMetadata row = metadata.tableColumnMetadataForKey(key);
    return row.columnKey.isEmpty() ? QString() : row.columnSortKeyPath;
}

QString CBCollectible::firstLettersAt(const QString& keyPath) const
{
    if (keyPath.isEmpty())
        return QString();
    const QString value = valueForKeyPath(keyPath).toString();
    if (value.isEmpty())
        return QString();
    QStringList letters;
    // A value of several names gives a letter for each: "Adams; Brown;" splits into "Adams", "
    // Brown" and an empty part, and gives "A;B". Case is kept and repeats stay, so "Adams; Allen"
    // gives "A;A".
    for (const QString& part : value.split(QLatin1Char(';'))) {
        const QString trimmed = CBString::stringByTrimmingLeadingWhitespace(part);
        if (!trimmed.isEmpty())
            letters << trimmed.left(1);
    }
    return letters.join(QLatin1Char(';'));
}

// Compares by the first sort column in the settings. The preference holds the column key with an
// ending, so "Title_columnKey" loses its last ten characters and becomes "Title".
int CBCollectible::compare(const CBCollectible& other) const
{
    QString key = setting(QStringLiteral("kPreferencesListTableSort_1")).toString();
    const QString suffix = QStringLiteral("_columnKey");
    if (key.contains(suffix))
        key.chop(suffix.size());
    // With no column, or an order set by hand, two items compare as equal, which leaves their
    // order to the caller.
    if (key.isEmpty() || key == QLatin1String("custom"))
        return 0;
    if (key == QLatin1String("self"))
        key = QStringLiteral("Title");
    return compareValues(valueForKeyPath(key), other.valueForKeyPath(key), Comparator::Compare);
}

// --- Collection status ------------------------------------------------------------------------

QString CBCollectible::collectionStatusString() const
{
    switch (m_collectionStatus) {
    case NotInCollection:
        return QStringLiteral("Not In Collection");
    case Wanted:
        return QStringLiteral("Wanted");
    case InCollection:
        return QStringLiteral("In Collection");
    case ForSale:
        return QStringLiteral("For Sale");
    case OnOrder:
        return QStringLiteral("On Order");
    default:
        // An unknown status gives an empty text that is not null.
        return QString("");
    }
}

QString CBCollectible::CollectionStatusToXML() const
{
    // Ids in the XML start at 1 and the stored status at 0, so a stored 2 is written as "3".
    // parseCollectionStatus takes the 1 off again.
    return QString::number(m_collectionStatus + 1);
}

void CBCollectible::parseCollectionStatus(const std::optional<QString>& listId)
{
    // The floor keeps a list id of 0 from becoming -1: "0" and "1" both give status 0. Without a
    // list id the status stays as it is.
    if (listId)
        setCollectionStatus(std::max<qint64>(0, intFromText(*listId) - 1));
}

// --- XML field parsers --------------------------------------------------------------------------

namespace
{

QString decodedNodeText(const XmlNode& node)
{
    // A missing node gives a null text, not an error.
    return node ? EscapedStrings::stringByDecodingHTMLEntities(node.text()) : QString();
}

// Noon of the record's calendar day in the local time zone, so that no time zone shifts the
// day; an invalid date when a part is missing or the parts make no date.
std::optional<QDateTime> loanDate(const XmlNode& element)
{
    const XmlNode year = element.selectLast(QStringLiteral("year"));
    const XmlNode month = element.selectLast(QStringLiteral("month"));
    const XmlNode day = element.selectLast(QStringLiteral("day"));
    // A missing part gives no value at all, and parseLoan then leaves that date of the loan alone.
    // This differs from parts that are present but make no date, such as 30 February: they give an
    // invalid QDateTime, which is handed to the setter.
    if (!year || !month || !day)
        return std::nullopt;
    bool okYear = false, okMonth = false, okDay = false;
    const QDate date(year.text().trimmed().toInt(&okYear), month.text().trimmed().toInt(&okMonth),
                     day.text().trimmed().toInt(&okDay));
    if (!okYear || !okMonth || !okDay || !date.isValid())
        return QDateTime();
    return QDateTime(date, QTime(12, 0), Qt::LocalTime);
}

} // namespace

void CBCollectible::parseCollectionStatusNode(const XmlNode& node)
{
    // A node without a list id is ignored, so the present status stays.
    if (node && node.hasAttribute("listid"))
        parseCollectionStatus(node.attribute("listid"));
}

void CBCollectible::parseQuantity(const XmlNode& node)
{
    // A quantity of 2 or more is taken as entered on purpose and stays unless overriding is on. A
    // quantity of 0 or 1 is replaced in either case, and a missing node sets 1.
    if (m_quantity >= 2 && !shouldOverrideExistingValues())
        return;
    setValueForKey(u"Quantity", Value(node ? intFromText(node.text()) : qint64(1)));
}

void CBCollectible::parseMyRating(const XmlNode& node)
{
    // There is no override test here: a missing node resets the rating to 0. When a displayname
    // element exists, its text is used instead of the node's own.
    qint64 rating = 0;
    if (node) {
        const XmlNode name = node.selectLast(QStringLiteral("displayname"));
        rating = intFromText(name ? name.text() : node.text());
    }
    setValueForKey(u"MyRating", Value(rating));
}

void CBCollectible::parseLastEditDate(const XmlNode& node)
{
    if (!node || !shouldOverrideExistingValues())
        return;
    // The date in the node is not read. The node's presence just causes the current time to be
    // stamped, and the item is not marked dirty by it.
    const ModelEnvironment* env = environment();
    assign(&CBCollectible::m_lastEditDate, env ? env->now() : QDateTime::currentDateTime());
}

QString CBCollectible::tagsString() const
{
    return RankedRecords::joinedValueTexts(m_tags, true);
}

QString CBCollectible::tagsStringSort() const
{
    return RankedRecords::joinedValueTexts(m_tags, false);
}

void CBCollectible::parseTags(const XmlNode& node)
{
    // The list is emptied before reading, whatever the override flag says, so tags the item had
    // and the element does not name are gone afterwards.
    setToMany(*propertyNamed(u"Tags"), {});
    for (const XmlNode& tag : node.children("tag"))
        parseTag(tag);
}

void CBCollectible::parseTag(const XmlNode& node)
{
    const XmlNode name = node.selectLast(QStringLiteral("displayname"));
    // A tag without a name element is skipped; without a context there is nowhere to look the tag
    // up.
    if (!name || !context())
        return;
    if (CBItem* tag =
            objectWithEntityNameAndProperty(QStringLiteral("Tag"), QStringLiteral("DisplayName"),
                                            Value(decodedNodeText(name)), *context()))
        addToMany(*propertyNamed(u"Tags"), tag);
}

// Needs the override flag, as an imported loan takes the place of the item's last one. The loaner
// is settled first, then the loan is made and filled, and at the end it is linked to the item both
// as last loan and in the history.
void CBCollectible::parseLoan(const XmlNode& node)
{
    if (!node || !shouldOverrideExistingValues() || !context())
        return;
    ObjectContext& ctx = *context();
    const XmlNode loanerName = node.selectLast(QStringLiteral("loanedto/displayname"));
    auto* loaner = dynamic_cast<CBLoaner*>(
        loanerName ? objectWithEntityNameAndProperty(QStringLiteral("Loaner"),
                                                     QStringLiteral("DisplayName"),
                                                     Value(decodedNodeText(loanerName)), ctx)
                   : nullptr);
    if (loaner)
        loaner->parseLoaner(node.selectLast(QStringLiteral("loanedto")));
    // A new loan is made on every call and no equal one is looked for, so parsing the same element
    // twice adds two entries to the history.
    auto* loan = dynamic_cast<CBLoan*>(newObjectWithEntityName(QStringLiteral("Loan"), ctx));
    if (!loan)
        return;
    if (const XmlNode notes = node.selectLast(QStringLiteral("loannotes")))
        loan->setValueForKey(u"Note", Value(decodedNodeText(notes)));
    if (const XmlNode title = node.selectLast(QStringLiteral("title/displayname")))
        loan->setValueForKey(u"Title", Value(decodedNodeText(title)));
    const std::pair<const char*, void (CBLoan::*)(const QDateTime&)> dates[] = {
        {"loandate", &CBLoan::setLoanDate},
        {"duedate", &CBLoan::setDueDate},
        {"returndate", &CBLoan::setReturnDate}};
    for (const auto& [name, setter] : dates) {
        if (const XmlNode element = node.selectLast(QString::fromLatin1(name))) {
            // An invalid date passes this test and reaches the setter; just an incomplete one is
            // skipped.
            if (const std::optional<QDateTime> date = loanDate(element))
                (loan->*setter)(*date);
        }
    }
    // The loaner may be null here; the loan is then kept without one.
    loan->setValueForKey(u"Loaner", Value(static_cast<Reflectable*>(loaner)));
    setValueForKey(u"LastLoan", Value(static_cast<Reflectable*>(loan)));
    addToMany(*propertyNamed(u"LoanHistory"), loan);
    // Comes last, once the loan's relationships are set, so that its edit texts are filled from
    // them.
    loan->reloadTransients();
}

void CBCollectible::parsePrice(double CBCollectible::*member, const XmlNode& node)
{
    // A price of 0 counts as unset. Without overriding, 12.50 stays and 0 is filled in; with it, a
    // missing node is parsed as an empty text and assigned too.
    if (!shouldOverrideExistingValues() && this->*member != 0)
        return;
    assign(member, CBTAvUtils::parseCurrency(node ? node.text() : QString()));
}

void CBCollectible::parsePurchasePrice(const XmlNode& node)
{
    parsePrice(&CBCollectible::m_purchasePrice, node);
}

void CBCollectible::parseCurrentPrice(const XmlNode& node)
{
    parsePrice(&CBCollectible::m_currentValue, node);
}

void CBCollectible::parseUserDefinedValues(const XmlNode& node)
{
    if (node)
        userDefinedValues().parseUserDefinedValues(node);
}

// --- Dirty flag and stored state --------------------------------------------------------------

void CBCollectible::readStoredState()
{
    // The packed text is read at most once through here. A second reading would put the stored
    // mark and size back over values changed since.
    if (m_storedStateRead)
        return;
    if (m_itemIsDirty < 0)
        m_itemIsDirty = 0;
    if (m_scaledImageSize < 0)
        m_scaledImageSize = 0;
    loadFromUDFXML();
}

bool CBCollectible::getDirty()
{
    readStoredState();
    return m_itemIsDirty > 0;
}

void CBCollectible::setDirty(bool dirty)
{
    setDirty(dirty, nullptr);
}

void CBCollectible::setDirty(bool dirty, SyncStatusNotice* notice)
{
    readStoredState();
    // The stored text holds the mark already and nothing read from it changed: writing it again
    // would decompress nothing but compress every edited item's text anew (an edit of many).
    const ItemUserDefinedValues* values = userDefinedValuesIfMade();
    // A loaded list prevents this shortcut, because its values may differ from the stored text and
    // must be written even when the mark stays the same.
    if (m_itemIsDirty == (dirty ? 1 : 0) && !(values && values->isLoaded()))
        return;
    // Just the turn from clean to dirty is announced. A caller that changes many items can pass a
    // notice and be told per item, instead of having a notification posted for each one.
    if (dirty && m_itemIsDirty == 0) {
        if (notice)
            notice->itemTurnedChanged();
        else if (ModelEnvironment* env = environment())
            env->notificationCenter().post(QString(kCBDetermingSyncStatus), nullptr,
                                           {{QStringLiteral("object"), 0}});
    }
    m_itemIsDirty = dirty ? 1 : 0;
    // The mark has no attribute of its own, so the whole packed text is rewritten to store it.
    setUDFXML();
}

qint64 CBCollectible::getScaledImageSize()
{
    readStoredState();
    return m_scaledImageSize;
}

void CBCollectible::setScaledImageSize(qint64 size)
{
    // Reading must come before the assignment: otherwise setUDFXML would read the stored text
    // itself and replace the new size with the old one.
    readStoredState();
    m_scaledImageSize = size;
    setUDFXML();
}

void CBCollectible::loadFromUDFXML()
{
    // A rewrite held back holds newer values than the stored text: it is stored first, or
    // reading the text would put the values back as they were. A list not made yet holds none.
    if (ItemUserDefinedValues* values = userDefinedValuesIfMade())
        values->flushStore();
    m_storedStateRead = true;
    if (m_itemIsDirty < 0)
        m_itemIsDirty = 0;
    if (m_scaledImageSize < 0)
        m_scaledImageSize = 0;
    // Emptied first, so that an empty stored text, or one that cannot be unpacked, leaves no
    // values from an earlier reading.
    m_userDefinedValuesText.clear();
    if (m_userDefinedValuesXML.isEmpty())
        return;
    QString text = userDefinedValues().unpacked(m_userDefinedValuesXML);
    if (text.isNull())
        return;
    // With a dirty mark, a size of 300 and values V, the closing dirty tag is found at 8 and the
    // cut falls at 16, exactly the length of the known piece, so the mark is set. What remains
    // starts with the size piece; the next step takes 300 from it and leaves V.
    if (const qsizetype end = text.indexOf(kDirtyEnd); end >= 0) {
        const qsizetype cut = end + kDirtyEnd.size();
        // Another content in the piece, such as a 0, sets no mark, but the piece is still cut off
        // so that it does not end up among the values.
        if (text.left(cut) == kDirtyPiece)
            m_itemIsDirty = 1;
        text.remove(0, cut);
    }
    if (const qsizetype end = text.indexOf(kSizeEnd); end >= 0) {
        const qsizetype cut = end + kSizeEnd.size();
        // The pattern is compiled once. Its end anchor ties it to the piece that stops exactly at
        // the cut.
        static const QRegularExpression sizePiece(
            QStringLiteral("<scaledimagesize>([^<]*)</scaledimagesize>$"));
        const QRegularExpressionMatch match = sizePiece.match(text.left(cut));
        const QString size = match.hasMatch()
                                 ? EscapedStrings::stringByDecodingHTMLEntities(match.captured(1))
                                 : QString();
        // A missing or empty number leaves the size as it was set above.
        if (!size.isEmpty())
            m_scaledImageSize = intFromText(size);
        text.remove(0, cut);
    }
    // What is left is the values' own text without mark and size. beginUserTextRewrite compares
    // against it to tell whether the values changed.
    m_userDefinedValuesText = text;
    // The values are read from the new text when next used.
    userDefinedValues().invalidate();
}

QList<CBItem*> CBCollectible::userDefinedSections() const
{
    QList<CBItem*> sections;
    const PropertyInfo* stories = propertyNamed(u"Stories");
    // Classes without a to-many link named Stories have no sections and give an empty list, so
    // callers need not know the kind of item.
    if (!stories || stories->kind != PropertyKind::ToMany)
        return sections;
    for (Reflectable* story : toMany(*stories).toList()) {
        if (auto* section = dynamic_cast<CBItem*>(story))
            sections.append(section);
    }
    return sections;
}

QString CBCollectible::storedUserDefinedValuesText()
{
    readStoredState();
    return m_userDefinedValuesText;
}

// Gives, unpacked, the text that a rewrite would store, without assigning the attribute.
QString CBCollectible::userDefinedValuesPlainText()
{
    readStoredState();
    // Values that were read are written from memory; unread ones stay as they were stored.
    if (userDefinedValues().isLoaded())
        m_userDefinedValuesText = userDefinedValues().saveUserDefinedValuesToXML();
    return storedTextAhead(m_itemIsDirty, m_scaledImageSize) + m_userDefinedValuesText.text();
}

void CBCollectible::setUDFXML(bool withSections)
{
    // Read before anything waits: reading it later would put the stored values back over the
    // changed ones.
    readStoredState();
    // True means that the rewrite is held back and will be done later; loadFromUDFXML flushes it
    // before it reads the stored text.
    if (userDefinedValues().deferStore(withSections))
        return;
    // The rewrite has three steps: begin collects the texts and notes the stale mark, packing
    // compresses the texts, and end assigns the result. Begin must run before the assignment,
    // which changes the mark that has to be put back.
    UserTextRewrite rewrite = beginUserTextRewrite(withSections);
    // Not needed when there is nothing to store or just the dirty mark; begin has filled in the
    // stored text for those two cases.
    if (rewrite.needsPacking)
        rewrite.stored = rewrite.ahead.isEmpty()
                             ? userDefinedValues().packed(rewrite.values)
                             : userDefinedValues().packed(rewrite.ahead, rewrite.values);
    endUserTextRewrite(std::move(rewrite));
}

CBCollectible::UserTextRewrite CBCollectible::beginUserTextRewrite(bool withSections)
{
    readStoredState();
    if (withSections) {
        // Sections hold a values text of their own, which is rewritten along with the item's.
        for (CBItem* section : userDefinedSections())
            section->setUDFXML(true);
    }
    // The mark ahead of the values (changed since the last sync) and the cover size show in no
    // search text: a rewrite that keeps the values' own text as it was leaves the text as built.
    // Setting a country on every comic marks those not marked yet, and would otherwise build
    // each of their texts from the start, their values never read to be taken back from it.
    UserTextRewrite rewrite;
    // Taken before the loaded list overwrites the member, since the comparison below needs the old
    // text.
    const QString valuesBefore = m_userDefinedValuesText.text();
    rewrite.searchTextStale = m_searchTextStale;
    if (userDefinedValues().isLoaded())
        m_userDefinedValuesText = userDefinedValues().saveUserDefinedValuesToXML();
    const QString& values = m_userDefinedValuesText.text();
    rewrite.valuesKept = values == valuesBefore;
    const QString ahead = storedTextAhead(m_itemIsDirty, m_scaledImageSize);
    // Most items hold the dirty mark alone (every imported or edited item without values):
    // compressed once, since setting up the compressor costs more than the rest of the item.
    static const QString dirtyOnly = zippedString(kDirtyPiece);
    // Stored as it is when there is neither a mark, a size nor a value, so the attribute becomes
    // empty rather than holding a packed empty text.
    rewrite.stored = QString("");
    // With just one of the two texts present, that one is packed alone; with both, they are handed
    // over separately.
    if (ahead.isEmpty() || values.isEmpty()) {
        const QString& text = ahead.isEmpty() ? values : ahead;
        if (text == kDirtyPiece) {
            rewrite.stored = dirtyOnly;
        } else if (!text.isEmpty()) {
            rewrite.values = text;
            rewrite.needsPacking = true;
        }
    } else {
        // The mark and the values text are not put together when items before this one
        // gave the same two: the memo of a command setting many items knows them.
        rewrite.ahead = ahead;
        rewrite.values = values;
        rewrite.needsPacking = true;
    }
    return rewrite;
}

void CBCollectible::endUserTextRewrite(UserTextRewrite rewrite)
{
    // Values that were not read are written back as they were read.
    const bool searched = m_valuesTextSearched && !userDefinedValues().isLoaded();
    // Both marks are noted before the assignment, because didChange resets them when this
    // attribute changes.
    const bool searchedFromStored = m_searchedFromStoredValues;
    assign(&CBCollectible::m_userDefinedValuesXML, std::move(rewrite.stored));
    m_valuesTextSearched = searched;
    // With the values unchanged, just the mark or the size was rewritten, so the search text is as
    // stale as it was before, and a save need not rebuild it for this.
    if (rewrite.valuesKept) {
        m_searchTextStale = rewrite.searchTextStale;
        m_searchedFromStoredValues = searchedFromStored;
    }
}

void CBCollectible::storeRenamedUserDefinedValues()
{
    // The rewrite would mark the search text stale. The earlier state is put back, so that this
    // storing alone causes no rebuild when a stored item is saved.
    const bool stale = m_searchTextStale;
    setUDFXML(true);
    m_searchTextStale = stale;
}

void CBCollectible::updateLastEditDate()
{
    updateLastEditDateTo(editTimeNow());
}

void CBCollectible::updateLastEditDateTo(const QDateTime& when, SyncStatusNotice* notice)
{
    // The date and the dirty mark go together: an edit that sets one without the other would not
    // show as changed since the last sync. Passing the time in lets many items share one stamp.
    assign(&CBCollectible::m_lastEditDate, when);
    setDirty(true, notice);
}

QDateTime CBCollectible::editTimeNow() const
{
    const ModelEnvironment* env = environment();
    // The environment's clock is preferred, so that the stamps follow one source of time; the
    // system clock serves an item without an environment.
    return env ? env->now() : QDateTime::currentDateTime();
}

QString CBCollectible::lastEditDateString() const
{
    if (!m_lastEditDate.isValid())
        return QStringLiteral("Never");
    return locale().toString(m_lastEditDate.toLocalTime(), QLocale::ShortFormat);
}

// --- Field defaults and purchase date ---------------------------------------------------------

void CBCollectible::setFieldDefaults(const CBApplicationDelegate& metadata)
{
    QStringList keys = metadata.fieldDefaultMetadata();
    keys.sort(); // the table's own order is not fixed; the outcome must be
    for (const QString& key : keys) {
        const CBFieldDefaultMetadata row = metadata.fieldDefaultMetadataForKey(key);
        if (row.defaultsKey.isEmpty())
            continue;
        const Value current = valueForKeyPath(row.propertyKey);
        // A list with members, or a value that is neither nil nor zero, stays. Zero counts as
        // unset: a price of 0 takes its preset, while 5 does not.
        if (current.isCollection() ? current.count() > 0 : !current.isNil() && !isZero(current))
            continue;
        const QVariant preset = setting(row.defaultsKey);
        if (!preset.isValid())
            continue;
        // Without a lookup entity the preset itself is the value. Otherwise its text is the
        // display name of a pick-list value, and the object found for it is handed to the setter.
        if (row.lookupEntity.isEmpty()) {
            perform(row.setter, {Value::fromVariant(preset)});
            continue;
        }
        if (!context())
            continue;
        CBItem* value = objectWithEntityNameAndProperty(
            row.lookupEntity, QStringLiteral("DisplayName"), Value(preset.toString()), *context());
        if (value)
            perform(row.setter, {Value(static_cast<Reflectable*>(value))});
    }
    applyUserDefinedDefaults();
    // Comes last, so that the edit texts show the relationships set by the defaults above.
    loadTransients();
}

void CBCollectible::applyUserDefinedDefaults()
{
    const ModelEnvironment* env = environment();
    const UserDefinedFieldRegistry* registry = env ? env->userDefinedFields() : nullptr;
    if (!registry)
        return;
    const auto fields = registry->userDefinedFields();
    for (const UserDefinedFieldDefinition& field : *fields) {
        // A value the item has already wins over the field's default, and a field without a
        // default adds nothing.
        if (field.defaultValue.isEmpty() || userDefinedValues().getUserDefinedValueForField(field))
            continue;
        userDefinedValues().addUserDefinedValueFromString(field.defaultValue, field);
    }
}

void CBCollectible::setCurrentDateToField(const QString& prefix)
{
    const ModelEnvironment* env = environment();
    const QDate today = (env ? env->now() : QDateTime::currentDateTime()).toLocalTime().date();
    // The prefix chooses the three fields: "Purchase" fills PurchaseDay, PurchaseMonth and
    // PurchaseYear, with "5" and "3" for the fifth of March.
    const std::pair<const char*, int> parts[] = {
        {"Day", today.day()}, {"Month", today.month()}, {"Year", today.year()}};
    for (const auto& [suffix, number] : parts) {
        const QString key = prefix + QLatin1String(suffix);
        // Parts are filled one by one, so a year entered before stays and is joined by today's day
        // and month.
        if (valueForKey(key).isNil())
            setValueForKey(key, Value(QString::number(number)));
    }
}

QDateTime CBCollectible::purchaseDate() const
{
    const int year = int(intFromText(m_purchaseYear.text()));
    const int month = int(intFromText(m_purchaseMonth.text()));
    const int day = int(intFromText(m_purchaseDay.text()));
    // A date needs its three parts; with one unset or 0 the result is invalid. Parts that make no
    // calendar day, such as 31 February, give an invalid date as well. The time is local midnight.
    if (!year || !month || !day)
        return QDateTime();
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

Value CBCollectible::purchaseDateString() const
{
    return getDateStringFromYear(Value(m_purchaseYear), Value(m_purchaseMonth),
                                 Value(m_purchaseDay));
}

QString CBCollectible::purchaseDateSortString() const
{
    // An unset part counts as 0 and no zeros are put in front: year 2020 and month 3 without a day
    // give "2020-3-0".
    return QStringLiteral("%1-%2-%3")
        .arg(intFromText(m_purchaseYear.text()))
        .arg(intFromText(m_purchaseMonth.text()))
        .arg(intFromText(m_purchaseDay.text()));
}

QString CBCollectible::xmlPurchaseDate() const
{
    return exportYMDToXMLString(Value(m_purchaseYear), Value(m_purchaseMonth),
                                Value(m_purchaseDay));
}

// --- Cover files ------------------------------------------------------------------------------

std::optional<CoverFiles> CBCollectible::coverFiles() const
{
    const ModelEnvironment* env = environment();
    if (!env)
        return std::nullopt;
    // Made anew on each call from the present settings, so a changed cover folder takes effect
    // with the next call. Without an environment there are no cover files, and the methods below
    // test for that.
    return CoverFiles(coverFolderSettings(*env));
}

QStringList CBCollectible::coverKeys() const
{
    // Deleting, duplicating and the test for shared files go through this list, so a subclass with
    // more covers has to add its keys. A cover missing here would keep its file after a deletion,
    // and a duplicate would share that file with the original.
    return {QStringLiteral("FrontCover"), QStringLiteral("BackCover")};
}

QString CBCollectible::generateImageFileName(int tag) const
{
    return CoverNames::generateImageFileName(m_uniqueId, tag, m_title);
}

QString CBCollectible::frontCoverImageLocation() const
{
    const auto files = coverFiles();
    return files && !FrontCover().isEmpty() ? files->location(FrontCover()) : QString();
}

QString CBCollectible::backCoverImageLocation() const
{
    const auto files = coverFiles();
    return files && !m_backCover.isEmpty() ? files->location(m_backCover) : QString();
}

QImage CBCollectible::frontCoverImage() const
{
    const auto files = coverFiles();
    return files ? files->coverImage(FrontCover()) : QImage();
}

QImage CBCollectible::backCoverImage() const
{
    const auto files = coverFiles();
    return files ? files->coverImage(m_backCover) : QImage();
}

QString CBCollectible::imageUID() const
{
    // The version at the end makes the id differ after a cover change even when the item's id and
    // title stay the same.
    return QStringLiteral("%1_%2_%3_%4")
        .arg(m_uniqueId)
        .arg(tavID(), m_title)
        .arg(m_frontCoverVersion);
}

// Writes the file first and changes the item after that succeeded, so a failed write leaves the
// attributes alone. The content that was replaced goes to the keeper and, on the main thread, into
// an undo step before the item takes the new name.
bool CBCollectible::saveCoverData(const QByteArray& data, const ImageFolder& folder, int tag)
{
    const auto files = coverFiles();
    if (!files)
        return false;
    const std::optional<CoverWrite> written =
        files->writeCover(data, folder, generateImageFileName(tag));
    if (!written)
        return false;
    ModelEnvironment* env = environment();
    // The picture replaced may be the one a backup names: it waits beside the backups.
    if (RemovedCoverKeeper* keeper = env ? env->removedCoverKeeper() : nullptr;
        keeper && written->previousBytes && *written->previousBytes != data)
        keeper->keepContent(written->removal, *written->previousBytes);
    // Undo belongs to the main thread's document; a background import records none.
    UndoSink* undo = env ? env->undoSink() : nullptr;
    if (undo && undo->isRegistrationEnabled() &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // The step carries the bytes from before and after the write, so it can be replayed
        // without the item. Nil old bytes record that the write created the file.
        UndoStep step;
        step.object = objectID();
        step.key = written->path;
        step.oldValue = bytesValue(written->previousBytes);
        step.newValue = bytesValue(data);
        step.attributes.emplace_back(QStringLiteral("folder"), Value(written->removal.folder));
        undo->record(std::move(step), coverFileUndo());
    }
    setCover(written->storedValue, QString(), tag);
    updateLastEditDate();
    // Counted here as well because the new picture can have the same stored name as the old one.
    // The attribute then does not change, didChange is not called for it, and imageUID would stay
    // the same.
    ++m_frontCoverVersion;
    return true;
}

bool CBCollectible::saveDroppedCover(const QByteArray& data, int tag)
{
    const auto files = coverFiles();
    if (!files)
        return false;
    const ImageFolder folder = files->targetFolder();
    // The folder must exist before the write; when it cannot be made, nothing is written.
    if (!CoverFiles::ensureFolder(folder.path) || !saveCoverData(data, folder, tag))
        return false;
    setDirty(true);
    return true;
}

bool CBCollectible::setCover(const QString& storedValue, const QString&, int tag)
{
    // Noted for a tag in this range even if the attribute below stays the same or the tag has no
    // key. The test relies on the order of the tag constants.
    if (tag >= CoverNames::FrontCover && tag <= CoverNames::SeriesBackdrop)
        m_didUpdateCover = true;
    const QString key = CoverNames::coverKey(tag);
    const PropertyInfo* property = key.isEmpty() ? nullptr : propertyNamed(key);
    // The result tells whether the attribute changed, not whether a picture was stored: the same
    // name again gives false.
    if (!property || value(*property) == Value(storedValue))
        return false;
    setValue(*property, Value(storedValue));
    return true;
}

bool CBCollectible::loadCoverFromFile(const QString& path, int tag)
{
    if (path.isEmpty())
        return false;
    // The picture is read completely before the cover folder is touched. An unreadable file
    // therefore creates no folder and leaves the present cover alone.
    const std::optional<ImageFile> image = readImageFile(path);
    const auto files = coverFiles();
    if (!image || !files)
        return false;
    const ImageFolder folder = files->targetFolder();
    return CoverFiles::ensureFolder(folder.path) && saveCoverData(image->bytes, folder, tag);
}

// Stores a copy of the picture among the covers and returns its path, but sets no attribute and
// records no undo step; both are left to the caller. Each failure gives an empty text.
QString CBCollectible::loadImageFromFile(const QString& path, const QString& suffix)
{
    const std::optional<ImageFile> image = path.isEmpty() ? std::nullopt : readImageFile(path);
    const auto files = coverFiles();
    if (!image || !files)
        return QString("");
    const ImageFolder folder = files->targetFolder();
    if (!CoverFiles::ensureFolder(folder.path))
        return QString("");
    const std::optional<CoverWrite> written = files->writeCover(
        image->bytes, folder, CoverNames::imageFileName(m_uniqueId, suffix, m_title));
    return written ? written->path : QString("");
}

void CBCollectible::saveCovers()
{
    const auto files = coverFiles();
    if (!files)
        return;
    const ImageFolder folder = files->targetFolder();
    // The paths gathered by the cover parsers, each with the tag that decides which attribute
    // receives the file. They are not cleared afterwards, so a second call would save the same
    // pictures again.
    const std::pair<const SparseText*, int> pending[] = {
        {&m_coverFront, CoverNames::FrontCover},
        {&m_coverBack, CoverNames::BackCover},
        {&m_coverMoviePoster, CoverNames::MoviePoster},
        {&m_coverBackdrop, CoverNames::Backdrop},
        {&m_coverPreview, CoverNames::PreviewArt}};
    for (const auto& [path, tag] : pending) {
        if (path->isEmpty())
            continue;
        // A path whose file cannot be read is passed over, and the remaining covers are still
        // saved.
        if (const std::optional<ImageFile> image = readImageFile(localImagePath(path->text())))
            saveCoverData(image->bytes, folder, tag);
    }
}

void CBCollectible::resolveImageFilePaths(const QString& folder,
                                          const CBApplicationDelegate& metadata)
{
    if (folder.isEmpty())
        return;
    for (const QString& name : metadata.xmlImportImageTypes()) {
        const CBXMLImportImageMetadata row = metadata.xmlImportImageMetadataForKey(name);
        // An image type without a name ends the whole loop, so the types after it are not looked
        // at. A type for which the item just has no path is skipped instead.
        if (row.name.isEmpty()) {
            CV_DEBUG(QStringLiteral("Cover image import error"));
            return;
        }
        const QString path = valueForKey(row.getter).toString();
        if (path.isEmpty()) {
            CV_DEBUG(QStringLiteral("No cover found for type: %1").arg(row.name));
            continue;
        }
        // Only the record folder's own file of that name is taken, whatever folder the record
        // named: a record cannot make the import read a file elsewhere.
        const QString found =
            CoverPaths::resolveFilePath(CBTAvUtils::processTavImagePath(path), folder);
        if (!found.isEmpty())
            loadCoverFromFile(found, row.imageType);
    }
}

// Takes charge of the temporary file: it is removed at the end whether or not the cover could be
// saved, so callers must not use it afterwards.
bool CBCollectible::saveDownloadedCover(const QString& temporaryFile, int tag)
{
    const auto files = coverFiles();
    const std::optional<ImageFile> image =
        temporaryFile.isEmpty() ? std::nullopt : readImageFile(temporaryFile);
    bool saved = false;
    if (files && image) {
        const ImageFolder folder = files->targetFolder();
        saved = CoverFiles::ensureFolder(folder.path) && saveCoverData(image->bytes, folder, tag);
        // A cover kept elsewhere (the series backdrop) has no key here; storing it already
        // counted as an update, and it must not undo what the covers before it counted.
        if (const QString key = CoverNames::coverKey(tag); !key.isEmpty())
            m_didUpdateCover = saved && !valueForKey(key).toString().isEmpty();
    }
    if (!temporaryFile.isEmpty())
        QFile::remove(temporaryFile);
    return saved;
}

bool CBCollectible::shouldDownloadFrontCover()
{
    const auto files = coverFiles();
    // Asking has a side effect: when the item names a file that is gone, the name is cleared. A
    // missing file, no name and no environment all answer true; just a file that is present makes
    // a download needless.
    const CoverFileState state = files ? files->state(FrontCover()) : CoverFileState::None;
    if (state == CoverFileState::Missing)
        assign(&CBCollectible::m_frontCover, QString());
    return state != CoverFileState::Present;
}

bool CBCollectible::shouldDownloadBackCover()
{
    const auto files = coverFiles();
    const CoverFileState state = files ? files->state(m_backCover) : CoverFileState::None;
    if (state == CoverFileState::Missing)
        assign(&CBCollectible::m_backCover, QString());
    return state != CoverFileState::Present;
}

bool CBCollectible::canDeleteCurrentCoverAtPath(const QString& storedValue) const
{
    const auto files = coverFiles();
    return files && files->canDeleteCurrentCoverAtPath(storedValue);
}

// Although it reads, it can change the item: when the upload comes with a scaled size, that size
// is stored, which rewrites the packed text.
QByteArray CBCollectible::getCoverData()
{
    const auto files = coverFiles();
    const std::optional<ImageFile> image =
        files && !FrontCover().isEmpty() ? files->readCover(FrontCover()) : std::nullopt;
    if (!image)
        return QByteArray();
    const CoverUpload upload = coverForUpload(*image);
    if (upload.scaledSize)
        setScaledImageSize(*upload.scaledSize);
    return upload.bytes;
}

// The path is just kept until saveCovers reads the file. A text that gives no path leaves the one
// found earlier in place. The four parsers after this one work alike, each for its own cover.
void CBCollectible::parseFrontCover(const QString& text)
{
    if (const QString path = CoverPaths::decodedRecordPath(text); !path.isEmpty())
        m_coverFront = path;
}

void CBCollectible::parseBackCover(const QString& text)
{
    if (const QString path = CoverPaths::decodedRecordPath(text); !path.isEmpty())
        m_coverBack = path;
}

void CBCollectible::parsePreviewCover(const QString& text)
{
    if (const QString path = CoverPaths::decodedRecordPath(text); !path.isEmpty())
        m_coverPreview = path;
}

void CBCollectible::parseBackdrop(const QString& text)
{
    if (const QString path = CoverPaths::decodedRecordPath(text); !path.isEmpty())
        m_coverBackdrop = path;
}

void CBCollectible::parseMoviePoster(const QString& text)
{
    if (const QString path = CoverPaths::decodedRecordPath(text); !path.isEmpty())
        m_coverMoviePoster = path;
}

// --- Deleting and duplicating -----------------------------------------------------------------

QStringList CBCollectible::coverValues() const
{
    QStringList values;
    for (const QString& key : coverKeys()) {
        const QString value = valueForKey(key).toString();
        // Repeats are dropped, so a file named as both front and back cover is handled once.
        if (!value.isEmpty() && !values.contains(value))
            values << value;
    }
    return values;
}

void CBCollectible::didCommitDeletion()
{
    // Waits until the deletion is committed: isCoverNamedElsewhere counts the stored items that
    // name a file, and while this item was among them its covers would look shared.
    removeCoverFiles(coverValues());
}

void CBCollectible::removeCoverFiles(const QStringList& values)
{
    const auto files = coverFiles();
    if (!files || !context())
        return;
    ModelEnvironment* env = environment();
    UndoSink* undo = env ? env->undoSink() : nullptr;
    // The same condition as in saveCoverData: steps are recorded on the main thread alone.
    const bool recordsUndo = undo && undo->isRegistrationEnabled() &&
                             QThread::currentThread() == QCoreApplication::instance()->thread();
    for (const QString& value : values) {
        // No removal is given for a value whose file should not be touched, and the value is then
        // passed over.
        const std::optional<CoverRemoval> removal = files->removalFor(value);
        if (!removal)
            continue;
        // A file that a duplicate or another item still names stays.
        if (isCoverNamedElsewhere(value))
            continue;
        if (recordsUndo) {
            // The content must be read before the file goes, as undoing writes these bytes back.
            // The new value stays nil, so redoing removes the file again. When the file cannot be
            // read, there is nothing to bring back and no step is recorded.
            const std::optional<ImageFile> image = files->readCover(value);
            UndoStep step;
            step.object = objectID();
            step.key = removal->path;
            step.oldValue = image ? bytesValue(image->bytes) : Value();
            step.attributes.emplace_back(QStringLiteral("folder"), Value(removal->folder));
            if (image)
                undo->record(std::move(step), coverFileUndo());
        }
        // With a keeper the file is handed to it rather than deleted at once.
        if (RemovedCoverKeeper* keeper = env ? env->removedCoverKeeper() : nullptr)
            keeper->keep(*removal);
        else
            CoverFiles::removeFile(*removal);
    }
}

// Tests the name against each cover field in turn, so a file that serves one item as front cover
// and another as back cover is found too.
bool CBCollectible::isCoverNamedElsewhere(const QString& storedValue) const
{
    // One plain equality per cover field rather than one test of them all: the context answers
    // an equality from its value index, where a combined test reads every item, once for each
    // removed one.
    for (const QString& key : coverKeys()) {
        FetchRequest request;
        request.entityName = EntityNames::Collectible;
        request.predicate = Predicate::equals(key, Value(storedValue));
        const std::optional<qint64> others = context()->count(request);
        // When the store cannot say, the file is kept: a stray file is better than a lost cover.
        if (!others || *others > 0)
            return true;
    }
    return false;
}

void CBCollectible::didDuplicateFrom(const CBItem& source)
{
    const auto* item = dynamic_cast<const CBCollectible*>(&source);
    // A source of another class has nothing to copy here.
    if (!item)
        return;
    // An index of 0 means that the original was not numbered; its copy then takes no number either
    // and leaves the counter alone.
    if (item->m_index > 0)
        autoSetIncrementedIndex();
    // The copied hash would make two items answer to one identity, so the copy gets its own.
    setNimboraHash(CBString::UUID());
    if (const auto files = coverFiles()) {
        for (const QString& key : coverKeys()) {
            const QString value = item->valueForKey(key).toString();
            if (value.isEmpty())
                continue;
            // The copy receives a file of its own, so changing one cover does not change the
            // other. When no file could be made, the name that came with the attributes stays, and
            // the shared file is protected by isCoverNamedElsewhere.
            if (const QString copy = files->duplicateCover(value); !copy.isNull())
                setValueForKey(key, Value(copy));
        }
    }
    // The owner and the tags are shared with the original, not copied.
    setValueForKey(u"Owner", item->valueForKey(u"Owner"));
    ObjectSet tags;
    for (Reflectable* tag : item->valueForKey(u"Tags").toObjects()) {
        if (auto* object = dynamic_cast<Object*>(tag))
            tags.insert(object);
    }
    setToMany(*propertyNamed(u"Tags"), tags);
    duplicateUserDefinedValues(*item);
}

void CBCollectible::duplicateUserDefinedValues(const CBCollectible& source)
{
    // The stored text came over with the attributes, but this item had read its own (empty)
    // values when it was made: it reads the copied text again, and then takes every value whose
    // field still exists through its own list, so the values are its own from the first save on.
    loadFromUDFXML();
    // Needed although loadFromUDFXML does the same at its end: with an empty stored text it
    // returns before reaching that point.
    userDefinedValues().invalidate();
    for (const auto& value : source.userDefinedValues().getUserDefinedValues()) {
        const std::optional<UserDefinedFieldDefinition> field = value->field();
        // A value whose field was deleted is left behind.
        if (!field)
            continue;
        // Dates are handed over as their text, the other types as the value itself.
        userDefinedValues().addUserDefinedValue(field->fieldType == UserDefinedFieldType::Date
                                                    ? Value(value->strValue())
                                                    : value->getValue(),
                                                *field);
    }
}

// --- Left to the product ----------------------------------------------------------------------

QString CBCollectible::getCloudV2XML() const
{
    QString xml;
    // Rests on the subclass: without its own exportNimboraXMLToString this call throws.
    exportNimboraXMLToString(xml);
    return xml;
}

QString CBCollectible::generateSearch() const
{
    // The methods that throw like this must be supplied by a concrete class. The error carries the
    // method's name, so a missing override shows at the first call.
    throw AbstractMethodError(QStringLiteral("-[CBCollectible generateSearch]"));
}

QString CBCollectible::generateSearchFieldWithPieces(SearchedUserValues::Pieces*) const
{
    // The default leaves the pieces as they were passed in. A subclass whose text holds long texts
    // can override this and fill them; one that does not needs generateSearchField alone.
    return generateSearchField();
}

QString CBCollectible::generateSearchField() const
{
    // Saving a stale item reaches this method, so a class without an override cannot rebuild its
    // search text.
    throw AbstractMethodError(QStringLiteral("-[CBCollectible generateSearchField]"));
}

ImageSearchKeywords CBCollectible::getImageKeywords() const
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible getImageKeywords]"));
}

ImageSearchKeywords CBCollectible::getAdditionalKeywords() const
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible getAdditionalKeywords]"));
}

ImageSearchParams CBCollectible::getImageParams() const
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible getImageParams]"));
}

ImageSearchParams CBCollectible::getNotificationParams() const
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible getNotificationParams]"));
}

QString CBCollectible::getBarcode() const
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible getBarcode]"));
}

void CBCollectible::setBarcode(const QString&)
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible setBarcode:]"));
}

void CBCollectible::exportXMLToString(QString&) const
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible exportXMLToString:]"));
}

void CBCollectible::exportNimboraXMLToString(QString&) const
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible exportNimboraXMLToString:]"));
}

QString CBCollectible::itemXPath() const
{
    throw AbstractMethodError(QStringLiteral("-[CBCollectible itemXPath]"));
}

void CBCollectible::updateConflictWithSyncItemWithXML(const QString&)
{
    throw AbstractMethodError(
        QStringLiteral("-[CBCollectible updateConflictWithSyncItemWithXML:]"));
}

} // namespace cv::model
