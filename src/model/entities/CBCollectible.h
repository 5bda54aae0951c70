#pragma once

#include "model/core/DeferredText.h"
#include "model/entities/CBItem.h"
#include "model/entities/CoverFiles.h"
#include "model/entities/ImageSearchTerms.h"
#include "model/entities/SearchedUserValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QVariantMap>

#include <optional>

namespace cv
{
class XmlNode;
}

namespace cv::model
{

class CBLoan;
class CBOwner;
class SyncStatusNotice;

// Settings and notifications the collectible reads and posts.
inline constexpr QLatin1StringView kCBDetermingSyncStatus{"CBDetermingSyncStatus"};
inline constexpr QLatin1StringView kPreferencesIndexNumber{"kPreferencesIndexNumber"};
inline constexpr QLatin1StringView kPreferencesAutoIncrementIndexNumber{
    "kPreferencesAutoIncrementIndexNumber"};
inline constexpr QLatin1StringView kPreferencesShowSortTitlesForCollectibles{
    "kPreferencesShowSortTitlesForCollectibles"};
inline constexpr QLatin1StringView kPreferencesDoNotSortOnSortTitle{
    "kPreferencesDoNotSortOnSortTitle"};
inline constexpr QLatin1StringView kPreferencesTitleSort{"kPreferencesTitleSort"};
inline constexpr QLatin1StringView kPreferencesFirstLetterField{"kPreferencesFirstLetterField"};
// The "TAVID" that marks an item never to be offered for linking.
inline constexpr QLatin1StringView kNeverLinkTavID{"-999"};

// The owned item at its generic level: titles and sort keys, collection status, running index,
// its identities in the online database (`TAVID`) and the cloud (`NimboraHash`), the dirty flag
// the cloud sync reads, and its cover files. Never instantiated itself (the product's item is).
//
// The dirty flag, the size of the last cover sent to the cloud and the user-defined values share
// one stored compressed text, `userDefinedValuesXML`; each setter rewrites it from memory after
// reading it once, so no piece is ever dropped.
class CBCollectible : public CBItem
{
    CV_REFLECTABLE
public:
    enum CollectionStatusValue { NotInCollection, Wanted, InCollection, ForSale, OnOrder };

    void awakeFromInsert() override;
    void awakeFromFetch() override;
    void autoSetUniqueID() override;
    void loadTransients() override;
    void unloadTransients() override;
    QStringList keyPathsNeedsObserving() const override { return {QStringLiteral("ownerString")}; }
    CBItem* mainParent() override { return this; }
    void willSave() override;
    void didCommitDeletion() override;
    // The stored values that name its cover files, each once.
    QStringList coverValues() const;

    // --- Stored values --------------------------------------------------------------------------
    const QString& Title() const { return m_title; }
    void setTitle(const QString& title);
    // The identities and the cover file are read on first use (a large collection opens
    // without them), hence out of line.
    const QString& TAVID() const;
    void setTAVID(const QString& tavId);
    const QString& NimboraHash() const;
    void setNimboraHash(const QString& hash);
    qint64 Index() const { return m_index; }
    qint64 CollectionStatus() const { return m_collectionStatus; }
    void setCollectionStatus(qint64 status);
    const QString& FrontCover() const;
    const QString& BackCover() const { return m_backCover; }
    const QString& userDefinedValuesXML() const { return m_userDefinedValuesXML; }
    const QString& ownerString() const { return m_ownerString; }
    void setOwnerString(const QString& owner);
    // The text the quick search matches (the item's search text record, kept in its row). Its
    // copy folded for case and diacritics is stored beside it, where the store's index of the
    // quick search reads it.
    const QString& SearchText() const;
    void setSearchText(const QString& text);

    // --- Search text --------------------------------------------------------------------------
    // The text the item's values make now: the product's searchable text, then the text of each
    // user-defined value, each distinct text once, one a line, in that fixed order (so the
    // stored text changes only when a value does).
    QString buildSearchText() const;
    // Stores the text the values make now as the search text; true when it changed. Every save
    // of a changed item does so; callers that change many items at once may do it themselves.
    bool updateSearchField();
    // The same after a change of user-defined values alone (or of what they show): the own part
    // is taken back from the held text when the values it was made of are known, and that text
    // is the one they made with it; else the whole text is built.
    bool updateSearchFieldForUserValues();
    // The same after the item's own change, or a change of a value new in this save (a pick-list
    // value typed for many items), which no text held shows among the item's records: the part
    // they show is taken as the held text shows it unless the item's lists of them changed.
    bool updateSearchFieldKeepingRecords();
    // A value the search text is made of changed since the text was last built.
    bool isSearchTextStale() const { return m_searchTextStale; }
    // The same for a value of the item's own part.
    bool isOwnSearchTextStale() const { return m_ownSearchTextStale; }
    // Leaves the text to the next save, which builds it (a load that will be saved at once).
    void markSearchTextStale()
    {
        m_searchTextStale = m_ownSearchTextStale = m_recordsSearchTextStale = true;
    }

    // --- Running index ------------------------------------------------------------------------
    // Takes the document's next index number and, when numbering is automatic, counts it on.
    void autoSetIncrementedIndex();
    // Gives the number back when a newly added item is abandoned.
    void decreaseIndexNumber();

    // --- Link state ---------------------------------------------------------------------------
    // Linked unless `TAVID` is nil, "", "0" or "-999".
    bool isLinked() const;
    bool shouldAskAboutLinking() const;
    void neverAskAboutLinking();
    // Unlinks (also dropping the never-ask mark); renews the edit date when there was an id.
    void clearTavID();
    virtual void unlink() { clearTavID(); }
    virtual QString tavID() const { return QString(""); }
    QString checkedTavID() const;
    // The XML field parser: a record without an id keeps the never-ask mark.
    void parseTAVID(const QString& text);

    // --- Titles and sort keys -----------------------------------------------------------------
    QString titleString() const;
    // The tags in ascending sort name, joined with "; ": their names, or their sort names.
    QString tagsString() const;
    QString tagsStringSort() const;
    void setTitleString(const QString& title) { setTitle(title); }
    QString theSortTitle() const;
    QString titleForSorting() const;
    QString outlineTitle() const { return m_title; }
    QString undoString() const { return m_title; }
    bool isUntitled() const { return m_title.isEmpty(); }
    QString firstLetter() const;
    QString alphabetBarFirstLetter() const { return firstLetter(); }
    QString TitleFirstLetter() const;
    QString dynamicFirstLetter(const CBApplicationDelegate& metadata) const;
    // The two halves of `dynamicFirstLetter`, for a pass over many items that reads the chosen
    // field once: the sort key path of the field set for first letters (empty when none is set or
    // the field is unknown), and the first letters of the ";"-separated parts of the value there.
    QString firstLetterKeyPath(const CBApplicationDelegate& metadata) const;
    QString firstLettersAt(const QString& keyPath) const;
    // Orders by the list's sort column setting ("kPreferencesListTableSort_1"); equal without one.
    int compare(const CBCollectible& other) const;

    // --- Collection status ----------------------------------------------------------------------
    QString collectionStatusString() const;
    QString CollectionStatusToXML() const;
    // The XML field parser: the "listid" attribute less one, not below 0; none changes nothing.
    void parseCollectionStatus(const std::optional<QString>& listId);

    // --- XML field parsers, each given the node its parsing row found (null for none) ----------
    void parseCollectionStatusNode(const XmlNode& node);
    // Without the override flag an item holding 2 or more keeps its count; no node counts 1.
    void parseQuantity(const XmlNode& node);
    void parseMyRating(const XmlNode& node);
    // The record's date is not read: importing it is an edit of this database.
    void parseLastEditDate(const XmlNode& node);
    // Replaces every tag by the record's ones.
    void parseTags(const XmlNode& node);
    void parseTag(const XmlNode& node);
    // A record's loan becomes the last loan and joins the history; only with the override flag.
    void parseLoan(const XmlNode& node);
    void parsePurchasePrice(const XmlNode& node);
    void parseCurrentPrice(const XmlNode& node);
    // The values of the user-defined fields; read by the user-defined fields model, which this
    // item does not hold yet, so the element is accepted and left alone.
    void parseUserDefinedValues(const XmlNode& node);

    // --- Dirty flag and stored state ----------------------------------------------------------
    bool getDirty();
    // The step from clean to dirty posts "CBDetermingSyncStatus" (delivered on the main thread).
    void setDirty(bool dirty);
    qint64 getScaledImageSize();
    void setScaledImageSize(qint64 size);
    void loadFromUDFXML() override;
    void setUDFXML(bool withSections = false) override;
    // setUDFXML in two steps around the compression, so that a command rewriting many items'
    // texts compresses them together (UserValuesBatch): what to compress, then the store of what
    // it gave. Nothing of the item may change between the two.
    struct UserTextRewrite {
        // The text to compress is `ahead` followed by `values`; without it, `stored` is the
        // text to store as it stands.
        bool needsPacking = false;
        QString ahead;
        QString values;
        QString stored;
        bool valuesKept = false;
        bool searchTextStale = false;
    };
    UserTextRewrite beginUserTextRewrite(bool withSections);
    void endUserTextRewrite(UserTextRewrite rewrite);
    // The text setUDFXML stores compressed: the edit mark, the cover size and the values.
    QString userDefinedValuesPlainText();
    // Stores the values (and its sections') again after their fields were only renamed: a
    // field's name is in no search text, so the item's text stays as it was built.
    void storeRenamedUserDefinedValues();
    // A duplicate's own copy of the source's user-defined values (fields that still exist).
    void duplicateUserDefinedValues(const CBCollectible& source);
    // A new item gets the default value of every user-defined field it has no value for.
    void applyUserDefinedDefaults();
    QString storedUserDefinedValuesText() override;
    void didReadUserDefinedValues() override;
    // The item's "Stories", for the product's items that have sections.
    QList<CBItem*> userDefinedSections() const override;
    void updateLastEditDate();
    // Stamps the item as edited at `when`: a command editing many items reads the clock once,
    // and tells the sync status of the items it turns changed through one `notice`.
    void updateLastEditDateTo(const QDateTime& when, SyncStatusNotice* notice = nullptr);
    // The time an edit made now is stamped with.
    QDateTime editTimeNow() const;
    QString lastEditDateString() const;
    bool hasBeenChanged() const { return isInserted() || isUpdated(); }

    // --- Field defaults and purchase date -----------------------------------------------------
    void setFieldDefaults(const CBApplicationDelegate& metadata);
    void setCurrentDateToField(const QString& prefix);
    QDateTime purchaseDate() const;
    Value purchaseDateString() const;
    QString purchaseDateSortString() const;
    QString xmlPurchaseDate() const;

    // --- Cloud sync -----------------------------------------------------------------------------
    QString getGUID() const { return NimboraHash(); }
    bool getIsDirty() { return getDirty(); }
    QString getCoverPath() const { return frontCoverImageLocationForUpload(); }
    // The front cover as uploaded (scaled when large); the scaled size is kept. Empty without one.
    QByteArray getCoverData();

    QString getCloudV2XML() const;

    // --- Left to the product: each raises AbstractMethodError at this level ------------------
    virtual QString generateSearch() const;
    virtual QString generateSearchField() const;
    // The same text, and where the long texts it shows stand in it (left unknown by default).
    virtual QString generateSearchFieldWithPieces(SearchedUserValues::Pieces* pieces) const;
    // Whether a change of this stored attribute or relationship can alter what the item's search
    // text holds. An item whose text shows less answers false for the rest, so that editing those
    // on many items (or renaming a value of a list it does not show) builds no text.
    virtual bool searchTextShows(const PropertyInfo&) const { return true; }
    // Whether this relationship leads to the item's records (its stories, credits, links), whose
    // part of the text a rebuild for a change of the item's other values may take as held.
    virtual bool searchTextShowsRecords(const PropertyInfo&) const { return true; }
    virtual ImageSearchKeywords getImageKeywords() const;
    virtual ImageSearchKeywords getAdditionalKeywords() const;
    virtual ImageSearchParams getImageParams() const;
    virtual ImageSearchParams getNotificationParams() const;
    virtual QString getBarcode() const;
    virtual void setBarcode(const QString& barcode);
    // Appends the item's full XML (the text submitted to the online database too).
    virtual void exportXMLToString(QString& xml) const;
    virtual void exportNimboraXMLToString(QString& xml) const;
    virtual QString itemXPath() const;
    virtual void updateConflictWithSyncItemWithXML(const QString& xml);
    void submitXMLToString(QString& xml) const { exportXMLToString(xml); }

    // --- Outline and folder hooks: an item is a leaf of the item list (list type 1) -----------
    int getTableViewType() const override { return 1; }
    int childrenCount() const { return 0; }
    bool isLeafNode() const { return true; }

    // --- Cover files ----------------------------------------------------------------------------
    virtual QString generateImageFileName(int tag) const;
    QString fileNameForFrontCover() const { return generateImageFileName(1); }
    QString fileNameForBackCover() const { return generateImageFileName(2); }
    QString frontCoverImageLocation() const;
    QString backCoverImageLocation() const;
    QString frontCoverImageLocationForUpload() const { return frontCoverImageLocation(); }
    virtual QString previewArtImageLocation() const { return QString(""); }
    virtual QString moviePosterImageLocation() const { return QString(""); }
    virtual QString backdropImageLocation() const { return QString(""); }
    QImage frontCoverImage() const;
    QImage backCoverImage() const;
    int frontCoverVersion() const { return m_frontCoverVersion; }
    bool didUpdateCover() const { return m_didUpdateCover; }
    QString imageUID() const;

    // Writes one cover as the tag's file in `folder`, stores its value and records how to undo
    // it (the old bytes come back, a new file goes). False when nothing was written.
    bool saveCoverData(const QByteArray& data, const ImageFolder& folder, int tag);
    // A cover dropped on the item: written to the current image folder; makes the item dirty.
    bool saveDroppedCover(const QByteArray& data, int tag);
    // Stores the value under the tag's key; true when it changed.
    virtual bool setCover(const QString& storedValue, const QString& oldFile, int tag);
    // Reads a cover from a file the user or a record named: only a readable regular image file
    // under the size cap is taken.
    bool loadCoverFromFile(const QString& path, int tag);
    // Copies an image file into the image folder as "<id>_<suffix>_<title>.jpg"; its path, or an
    // empty text when refused.
    QString loadImageFromFile(const QString& path, const QString& suffix);
    // Stores the pending cover paths of an imported record.
    void saveCovers() override;
    // Takes the images an imported record names from the record's own folder (by their last
    // path component), as the import-image table lists them.
    void resolveImageFilePaths(const QString& folder, const CBApplicationDelegate& metadata);
    // A cover the online client downloaded to `temporaryFile`: stored as the tag's cover when it
    // is an image, and the temporary file removed either way.
    bool saveDownloadedCover(const QString& temporaryFile, int tag);
    bool shouldDownloadFrontCover();
    bool shouldDownloadBackCover();
    bool canDeleteCurrentCoverAtPath(const QString& storedValue) const;

    // Pending cover paths of an imported record (their XML parsers).
    void parseFrontCover(const QString& text);
    void parseBackCover(const QString& text);
    void parsePreviewCover(const QString& text);
    void parseBackdrop(const QString& text);
    void parseMoviePoster(const QString& text);
    const QString& coverFront() const { return m_coverFront; }
    const QString& coverBack() const { return m_coverBack; }
    const QString& coverPreview() const { return m_coverPreview; }
    const QString& coverMoviePoster() const { return m_coverMoviePoster; }
    const QString& coverBackdrop() const { return m_coverBackdrop; }

protected:
    void didChange(const PropertyInfo& property, const Value& oldValue) override;
    void didChangeMembers(const PropertyInfo& property, Object* member, bool added) override;
    void didDuplicateFrom(const CBItem& source) override;
    // The folder settings of the open document; nullopt without one.
    std::optional<CoverFiles> coverFiles() const;
    // The keys of this class that name cover files; a file another object names under one of
    // them is kept when this one goes.
    virtual QStringList coverKeys() const;
    // Whether another stored object still names the cover file `storedValue`; the file then stays
    // when this item goes. Classes whose objects name cover files too (sections) extend it.
    virtual bool isCoverNamedElsewhere(const QString& storedValue) const;
    QVariant setting(const QString& key) const;
    QVariant setting(QLatin1StringView key) const { return setting(QString(key)); }

    DeferredText m_title;
    SparseText m_titleSort;
    SparseText m_notes; // long texts: unread (nil) until first touched, and let go again
    QString m_userText1;
    SparseText m_userText2;
    qint64 m_collectionStatus = 0;
    qint64 m_index = 0;
    qint64 m_quantity = 0;
    qint64 m_myRating = 0;
    DeferredText m_tavId;
    qint64 m_tavLastRevision = 0;
    // Every item is given one when it is made: a text in place, not a block of its own.
    QString m_nimboraHash;
    DeferredText m_frontCover;
    SparseText m_backCover;
    QDateTime m_lastEditDate;
    QDateTime m_lastSubmissionDate;
    InternedText m_purchaseDay;
    InternedText m_purchaseMonth;
    InternedText m_purchaseYear;
    double m_purchasePrice = 0;
    double m_currentValue = 0;
    SparseText m_userDefinedValuesXML;
    SparseText m_searchText;
    SparseText m_searchTextFolded;
    CBOwner* m_owner = nullptr;
    ObjectSet m_tags;
    ObjectSet m_userDefinedLookupItems;
    CBLoan* m_lastLoan = nullptr;
    ObjectSet m_loanHistory;
    QString m_ownerString;

    SparseText m_coverFront;
    SparseText m_coverBack;
    SparseText m_coverPreview;
    SparseText m_coverMoviePoster;
    SparseText m_coverBackdrop;
    bool m_didUpdate = false;
    bool m_didUpdateCover = false;
    bool m_searchTextStale = false;
    // A value of the product's own part of the search text changed since the text was built.
    bool m_ownSearchTextStale = false;
    // The item's records may show otherwise than in the text held: one of its relationships to
    // them changed, or the text is built for a change made elsewhere (a record's own, a renamed
    // person), or it was never built here.
    bool m_recordsSearchTextStale = true;
    // The values' text held is the one the held search text was made of (the fetched row's).
    bool m_valuesTextSearched = false;
    // The held search text's user-defined part was read from the values' text held now, which
    // has not changed since: a rebuild of the rest takes the values read then.
    bool m_searchedFromStoredValues = false;

private:
    // Without a `notice`, the step from clean to dirty posts its own.
    void setDirty(bool dirty, SyncStatusNotice* notice);
    // Stores `own` and the user-defined values' texts as the search text; true when it changed.
    // `held` is the text known to be held (null when not known without a read).
    // `pieces`: where the long texts stand in `own` (a copy: storing the text forgets the
    // values' record it may come from).
    bool storeSearchText(const QString& own, const QString& held,
                         SearchedUserValues::Pieces pieces);
    // The search text held in memory, or the one this item's own change stored while the store
    // still holds it; null when only a read of the store could tell.
    QString knownSearchText() const;
    void forgetSearchedUserValues();
    void setIndexPrimitive(qint64 index);
    // The date validators never refuse an item: a part out of range is cleared.
    void willSaveDateParts();
    // Sets `member` to the price the node's text reads as, keeping a non-zero value without
    // the override flag.
    void parsePrice(double CBCollectible::*member, const XmlNode& node);
    void readStoredState();
    void removeCoverFiles(const QStringList& values);

    int m_frontCoverVersion = 0;
    int m_itemIsDirty = -1;             // -1 not read yet, 0 clean, 1 dirty
    qint64 m_scaledImageSize = -1;      // -1 not read yet, 0 none
    bool m_storedStateRead = false;     // the stored text has been read into memory once
    SparseText m_userDefinedValuesText; // the values' own XML, kept as read until they are loaded
};

} // namespace cv::model
