#pragma once

#include "model/entities/CBCollectible.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
class XmlNode;
} // namespace cv

namespace cv::model
{

class CBLookupItemComic;
class CBPublisher;
class CBSeries;

// A book-like item: series, publisher, the book pick lists, genres, the publication and reading
// dates (three texts each), and its ranked credits, character appearances and links.
class CBBaseBookCollectible : public CBCollectible
{
    CV_REFLECTABLE
public:
    // The pick-list texts edited in place of the relationships: each holds the display name of
    // its value while the item is edited.
    void loadTransients() override;
    void unloadTransients() override;
    QStringList keyPathsNeedsObserving() const override;
    void willSave() override;

    const QString& seriesString() const { return m_seriesString; }
    void setSeriesString(const QString& text);

    // --- Stored values --------------------------------------------------------------------------
    CBSeries* Series() const;
    void setSeries(CBSeries* series);
    std::optional<double> IssueNumber() const { return m_issueNumber; }
    void setIssueNumber(std::optional<double> number);
    const QString& SubTitle() const { return m_subTitle; }
    const QString& Backdrop() const { return m_backdrop; }
    const ObjectSet& Creators() const;
    const ObjectSet& Characters() const;
    QString getBarcode() const override { return m_isbn; }
    void setBarcode(const QString& barcode) override;

    // --- Texts and sort keys ("; " joins, nameless values left out) ----------------------------
    QString readItYesNo() const;
    QString allCharacterString() const;
    QString allCharacterStringSort() const;
    // Credits of one role (every role for 0 or less), in rank order.
    QString creatorStringWithRoleID(qint64 roleID) const;
    QString creatorStringSortWithRoleID(qint64 roleID) const;
    QString genresString() const;
    QString genresStringSort() const;
    QString allLinks() const;
    Value publicationDateString() const;
    Value readingDateString() const;
    QString publicationDateSortString() const;
    QString readingDateSortString() const;
    // Year-month-day when day and month are set, else year-month-1 when year and month are.
    QDateTime publicationDate() const;
    QDateTime readingDate() const;
    QString xmlPublicationDate() const;
    QString xmlReadingDate() const;

    // --- Images ---------------------------------------------------------------------------------
    QString backdropImageLocation() const override;
    QString seriesBackdropImageLocation() const;

    // --- Validation: an out-of-range date part is cleared, never refused ----------------------
    bool validatePublicationYear();
    bool validatePublicationMonth();
    bool validatePublicationDay();

    // --- Records ---------------------------------------------------------------------------------
    // Appends a credit (rank count + 1) of `person` in `roleID`; the record, or nullptr.
    Object* addCredit(Object* person, qint64 roleID);
    Object* addCharacter(Object* person);
    // Whether a credit of the item names `person` (in `roleID` when it is above 0).
    bool hasCredit(const Object* person, qint64 roleID) const;
    bool hasCharacter(const Object* person) const;

    // --- Readers of online and file XML, each given the element its parsing row selects. Without
    // the override flag, values the item has stay.
    void parseIssueNumber(const XmlNode& element);
    void parseCoverPrice(const XmlNode& element);
    void parseRare(const XmlNode& element);
    void parseGenres(const XmlNode& element);
    void parseGenre(const XmlNode& element);
    void parseCharacters(const XmlNode& element, const CBApplicationDelegate& metadata);
    virtual void parseCharacter(const XmlNode& element, const CBApplicationDelegate& metadata);
    void parseCredits(const XmlNode& element, const CBApplicationDelegate& metadata);
    virtual void parseCredit(const XmlNode& element, const CBApplicationDelegate& metadata);
    // Found by the online id only when it reads as a number above 0, else by name.
    void parseSeries(const XmlNode& element);
    // Takes the series' online id, last name, article (and with them its sort name), frequency
    // and issue count from a series element of a reply.
    void updateSeriesFromElement(CBSeries& series, const XmlNode& element);
    // One "link" element: a web address joins the web links, any other type the local ones.
    // Without the override flag an item that has web links takes none.
    void parseLink(const XmlNode& element);
    // The list readers as the parsing rows perform them: the field tables come from the load
    // in progress, and updating with the "always" choice replaces the list rather than adds.
    void parseCreditsOfLoad(const XmlNode& element);
    void parseCharactersOfLoad(const XmlNode& element);
    // The old fixed user fields of a record become values of the user-defined fields of the same
    // names (pick lists for the lookups, texts for the texts), on the item and section lists; the
    // field is made when the database has none of that name.
    void parseUserLookup1(const XmlNode& element);
    void parseUserLookup2(const XmlNode& element);
    void parseUserText1(const XmlNode& element);
    void parseUserText2(const XmlNode& element);

protected:
    void parseOldUserField(const XmlNode& element, const QString& fieldName, int fieldType);
    // Web links to the collection's pages at the online collection service point to the online
    // item database instead, as the services moved.
    void rewriteOldLinks(const QString& collectiblesName);
    // Removes every record of a list relationship, deleting the records (they belong to no one
    // else).
    void deleteRecords(const QString& relationship);
    void didDuplicateFrom(const CBItem& source) override;
    QStringList coverKeys() const override;
    // Clears `member` when its integer value lies outside the limits; always succeeds.
    bool clearOutOfRange(InternedText CBBaseBookCollectible::*member, const QString& fieldName,
                         int lower, int upper);
    virtual void validateDateParts();

    // Transient text → the relationship it stands for.
    struct TransientText {
        InternedText CBBaseBookCollectible::*text;
        const char* key;
        const char* relationship;
    };
    static const std::vector<TransientText>& transientTexts();

    InternedText m_seriesString;
    InternedText m_editionString;
    InternedText m_publisherString;
    InternedText m_formatString;
    InternedText m_printedbyString;
    InternedText m_countryString;
    InternedText m_languageString;
    InternedText m_locationString;
    InternedText m_storeString;
    InternedText m_conditionString;

    DeferredText m_isbn;
    std::optional<double> m_issueNumber;
    QString m_subTitle;
    SparseText m_plot; // a long text: unread (nil) until first touched, and let go again
    double m_coverPrice = 0;
    qint64 m_numberOfPages = 0;
    InternedText m_publicationYear;
    InternedText m_publicationMonth;
    InternedText m_publicationDay;
    InternedText m_readYear;
    InternedText m_readMonth;
    InternedText m_readDay;
    bool m_readIt = false;
    qint64 m_readTimes = 0;
    bool m_rare = false;
    SparseText m_backdrop;

    CBSeries* m_series = nullptr;
    CBPublisher* m_publisher = nullptr;
    CBLookupItemComic* m_edition = nullptr;
    CBLookupItemComic* m_format = nullptr;
    CBLookupItemComic* m_printedBy = nullptr;
    CBLookupItemComic* m_country = nullptr;
    CBLookupItemComic* m_language = nullptr;
    CBLookupItemComic* m_location = nullptr;
    CBLookupItemComic* m_store = nullptr;
    CBLookupItemComic* m_condition = nullptr;
    ObjectSet m_genres;
    ObjectSet m_creators;
    ObjectSet m_characters;
    ObjectSet m_onlineLinks;
    ObjectSet m_localLinks;
};

// "%i-%i-%i" of the parts' integer values, 0 for an unset part, without leading zeros.
QString dateSortText(const QString& year, const QString& month, const QString& day);

} // namespace cv::model
