#pragma once

#include "model/entities/CBBaseBookCollectible.h"
#include "model/entities/CBPublicationDate.h"

#include <QDateTime>
#include <QStringList>

namespace cv::model
{

class CBComicStory;
class CBCreditPerson;
class CBLookupItemComic;

// A comic issue or trade paperback: the issue extension and release date, the comic pick lists,
// the sections of a paperback, the comic's titles, credits by role, its cover locations, issue
// runs and the merge of several comics into one paperback.
class CBComic : public CBBaseBookCollectible
{
    CV_REFLECTABLE
public:
    // One creator role: its id, the key of its list text and the metadata key of its folder.
    struct Role {
        int id;
        const char* textKey;
        const char* dropSelector;
        const char* metadataKey;
    };
    static const std::vector<Role>& roles();

    void loadTransients() override;
    void unloadTransients() override;
    QStringList keyPathsNeedsObserving() const override;
    // The quick-fill values and the purchase and reading dates of a new comic.
    void setFieldDefaults(const CBApplicationDelegate& metadata);

    const QString& IssueExtension() const { return m_issueExtension; }
    void setIssueExtension(const QString& extension);
    bool IsTPB() const { return m_isTPB; }
    const QString& PreviewArt() const { return m_previewArt; }
    const ObjectSet& Stories() const;
    // The sections in ascending `Rank`.
    std::vector<CBComicStory*> rankedStories() const;

    // --- Online identity and link state -------------------------------------------------------
    QString tavID() const override;
    // A paperback is linked only when every section is.
    bool isLinked() const;
    bool allSectionsLinked() const;
    bool hasUnlinkedSections() const;
    void unlink() override;

    // --- Titles -------------------------------------------------------------------------------
    Value issueFull() const;
    QString fullTitleString() const;
    QString fullTitleStringSort() const;
    QString outlineTitle() const;
    QString undoString() const;
    QString alphabetBarFirstLetter() const;
    QDateTime releaseDate() const;
    Value releaseDateString() const;
    QString releaseDateSortString() const;

    // --- Credits by role ----------------------------------------------------------------------
    // With a person: a new credit in the role, ranked after the others. Without: every credit of
    // the role is deleted.
    void updateCreditWithPerson(CBCreditPerson* person, qint64 roleID);
    QString allCreatorsString() const { return creatorStringWithRoleID(0); }
    QString allCreatorsStringSort() const { return creatorStringSortWithRoleID(0); }

    // --- Covers and files -----------------------------------------------------------------------
    QString generateImageFileName(int tag) const override;
    // The backdrop of a comic belongs to its series.
    bool saveLookupItemsBackdrop(const QString& fileName);
    // The series backdrop (tag 8) is stored on the series; every other tag as the base stores it.
    bool setCover(const QString& storedValue, const QString& oldFile, int tag) override;
    // The front cover, else the preview art.
    QString frontCoverImageLocation() const;
    QString frontCoverImageLocationForUpload() const;
    QString previewArtImageLocation() const override;
    // URLs of the local links of one type (-1 every type) in rank order, joined with "; ".
    QString filesWithTypeID(qint64 typeID) const;
    QString allFiles() const { return filesWithTypeID(-1); }
    QString imageFiles() const { return filesWithTypeID(1); }
    QString movieFiles() const { return filesWithTypeID(2); }
    QString otherFiles() const { return filesWithTypeID(0); }
    QString generateSearchField() const override;
    QString generateSearchFieldWithPieces(SearchedUserValues::Pieces* pieces) const override;
    bool searchTextShows(const PropertyInfo& property) const override;
    bool searchTextShowsRecords(const PropertyInfo& property) const override;

    // --- The collectible's product operations, answered by the writers of the item XML ------
    // The query that finds the comic online is made by the online client (it needs the
    // network); here there is no query text, and nothing to abort on.
    QString generateSearch() const override { return {}; }
    ImageSearchKeywords getImageKeywords() const override;
    ImageSearchKeywords getAdditionalKeywords() const override;
    ImageSearchParams getImageParams() const override;
    ImageSearchParams getNotificationParams() const override;
    void exportXMLToString(QString& xml) const override;
    void exportNimboraXMLToString(QString& xml) const override;
    QString itemXPath() const override;
    void updateConflictWithSyncItemWithXML(const QString& xml) override;

    // --- Issue runs and the paperback merge -----------------------------------------------------
    // Adds the issue's entry to the owned or wanted list by the item's collection status.
    static void determineHaveOrWant(const CBCollectible& item, QStringList& have,
                                    QStringList& wanted, const Value& issueNumber,
                                    const QString& extension);
    // Runs of consecutive numbered issues merged into "first-last".
    static QStringList generateSequences(const QStringList& entries);
    // Merges the comics (in order) into this comic, which becomes a paperback.
    void mergeAsTPB(const std::vector<CBComic*>& comics);
    static CBComic* createTPB(const std::vector<CBComic*>& comics, ObjectContext& context);
    static CBComic* mergeComicsIntoTPB(CBComic* paperback, const std::vector<CBComic*>& comics,
                                       ObjectContext& context);

    // The drop operations of the creator folders, one per role.
#define CV_COMIC_ROLE_DROP(name) void name(CBCreditPerson* person);
    CV_COMIC_ROLE_DROP(updateWriter)
    CV_COMIC_ROLE_DROP(updateArtist)
    CV_COMIC_ROLE_DROP(updatePenciler)
    CV_COMIC_ROLE_DROP(updateInker)
    CV_COMIC_ROLE_DROP(updateColorist)
    CV_COMIC_ROLE_DROP(updateLetterer)
    CV_COMIC_ROLE_DROP(updatePlotter)
    CV_COMIC_ROLE_DROP(updateScripter)
    CV_COMIC_ROLE_DROP(updateLayouts)
    CV_COMIC_ROLE_DROP(updatePainter)
    CV_COMIC_ROLE_DROP(updateSeparator)
    CV_COMIC_ROLE_DROP(updateCoverArtist)
    CV_COMIC_ROLE_DROP(updateCoverPenciler)
    CV_COMIC_ROLE_DROP(updateCoverPainter)
    CV_COMIC_ROLE_DROP(updateCoverInker)
    CV_COMIC_ROLE_DROP(updateCoverColorist)
    CV_COMIC_ROLE_DROP(updateCoverSeparator)
    CV_COMIC_ROLE_DROP(updateTranslator)
    CV_COMIC_ROLE_DROP(updateEditor)
    CV_COMIC_ROLE_DROP(updateEditorInChief)
    CV_COMIC_ROLE_DROP(updateUserRole1)
    CV_COMIC_ROLE_DROP(updateUserRole2)
    CV_COMIC_ROLE_DROP(updateUserRole3)
#undef CV_COMIC_ROLE_DROP

    // --- XML field parsers, each given the node its parsing row found (null for none) ----------
    // For adding and updating from the online database the user's settings decide (the loader
    // asks them); for every other load, without the override flag only an empty value is filled.
    void parseTitle(const XmlNode& element);
    void parseSubtitle(const XmlNode& element);
    void parsePlot(const XmlNode& element);
    void parseIssueExtension(const XmlNode& element);
    void parseEdition(const XmlNode& element);
    void parseCrossover(const XmlNode& element);
    void parseStoryArc(const XmlNode& element);
    void parseSeriesGroup(const XmlNode& element);
    // Adding and updating from the online database take the price whenever the user's settings
    // let them (the loader asks them); other loads keep a price the item has unless overriding.
    void parseComicCoverPrice(const XmlNode& element);
    // Each "section" child becomes a new section after the existing ones; only with the
    // override flag.
    void parseStories(const XmlNode& element);
    // The paperback flag the item XML writes ("tradepaperback"); only with the override flag,
    // as for the other yes/no elements of a record.
    void parseTradePaperback(const XmlNode& element);
    // The comic's publication date as the mobile export writes it ("publicationdate"); lives as
    // long as the comic.
    Reflectable* pubDate() const
    {
        return &m_publicationDate;
    }

protected:
    void didDuplicateFrom(const CBItem& source) override;
    QStringList coverKeys() const override;
    // A section may name the same file as a comic (an imported record's front cover), so the
    // file also stays while a section of any comic still names it.
    bool isCoverNamedElsewhere(const QString& storedValue) const override;
    void validateDateParts() override;

private:
    // A long text of the comic, read from the store first when it is not yet.
    const QString& longText(KeyId key, const SparseText& text) const;
    bool mayReplace(const Value& current) const;
    void parsePlainText(const QString& key, const XmlNode& element);
    void parsePickList(const QString& key, const QString& entity, const XmlNode& element);
    // The role's id as the installed metadata names it, else the fixed id.
    void updateRole(const char* metadataKey, int fallbackID, CBCreditPerson* person);

    SparseText m_issueExtension;
    InternedText m_releaseYear;
    InternedText m_releaseMonth;
    InternedText m_releaseDay;
    SparseText m_previewArt;
    bool m_wraparoundCover = false;
    bool m_isTPB = false;
    CBLookupItemComic* m_seriesGroup = nullptr;
    CBLookupItemComic* m_imprint = nullptr;
    CBLookupItemComic* m_crossover = nullptr;
    CBLookupItemComic* m_storyArc = nullptr;
    CBLookupItemComic* m_color = nullptr;
    CBLookupItemComic* m_age = nullptr;
    ObjectSet m_stories;
    mutable CBPublicationDate m_publicationDate{this};

    InternedText m_seriesGroupString;
    InternedText m_crossoverString;
    InternedText m_storyArcString;
    InternedText m_ageString;
    InternedText m_imprintString;
    InternedText m_colorString;
    SparseText m_userLookup1String;
    SparseText m_userLookup2String;
};

} // namespace cv::model
