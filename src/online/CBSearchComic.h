#pragma once

#include "online/CBSearch.h"

#include <QVariantMap>

#include <memory>

namespace cv
{

namespace model
{
class CBComic;
class CBComicStory;
} // namespace model

// Query types of the comic database: each selects an endpoint, an item list and a reply parser.
enum ComicQueryType : int {
    ComicQuerySeriesSearch = 0,
    ComicQueryExactSeries = 1, // parsing type only; never sent
    ComicQueryDailyUpdates = 2,
    ComicQueryNewReleases = 3,
    ComicQueryIssueList = 4,
    ComicQueryDetailsForAdd = 5,
    ComicQueryDetailsForUpdate = 6,
    ComicQueryMatch = 7,
    ComicQueryMatchDetails = 8,
    ComicQuerySeriesUpdates = 9,
    ComicQueryMatchAgain = 10,
    ComicQueryXMLImport = 12, // parsing type only; never sent
    ComicQueryMissingBarcode = 13,
};

// The comic product's query: the fields the comic database understands, the table of endpoints
// and item lists per query type, and protocol version 130.
class CBSearchComic : public CBSearch
{
    Q_OBJECT
public:
    explicit CBSearchComic(OnlineEnvironment& environment, QObject* parent = nullptr);

    // A new query with status "Not Searched", the type, and each parameter stored in the field of
    // that name ("seriesID", "language", "barcode", "seriesTitle", "comicID", ...). A name that
    // is not a field is a programming error: std::invalid_argument.
    static std::unique_ptr<CBSearchComic>
    newSearchWithType(OnlineEnvironment& environment, int queryType, const QVariantMap& parameters);

    int protocolVersion() const override { return 130; }
    int detailsQueryType() const override { return ComicQueryIssueList; }
    QString makeQueryForType(int queryType) const override;
    void resetQueueSearch() override;
    bool isResultExactMatch() const override;

    // The endpoint path of a query type; empty for types that are never sent.
    static QString endpointForType(int queryType);
    // The complete item list of a request: the common items, then the type's own. A missing item
    // ends what is sent.
    QueryItems queryItemsForType(int queryType) const;
    // The earlier of the last daily-updates check and one day ago, as "yyyy-MM-dd"; missing when
    // no check was ever stored.
    QueryItem dailyUpdateLastCheck() const;

    QString description() const;

    QString barcode() const { return m_barcode; }
    // Storing a barcode resets the query (status "Not Searched") unless it is being rebuilt from
    // an archive, or the very text it already holds is stored back.
    void setBarcode(const QString& barcode);

    QString seriesTitle() const { return m_seriesTitle; }
    void setSeriesTitle(const QString& text) { m_seriesTitle = text; }
    QString language() const { return m_language; }
    void setLanguage(const QString& text) { m_language = text; }
    QString seriesID() const { return m_seriesID; }
    void setSeriesID(const QString& text) { m_seriesID = text; }
    QString updateType() const { return m_updateType; }
    void setUpdateType(const QString& text) { m_updateType = text; }
    QString comicID() const { return m_comicID; }
    void setComicID(const QString& text) { m_comicID = text; }
    QString issueTitle() const { return m_issueTitle; }
    void setIssueTitle(const QString& text) { m_issueTitle = text; }
    QString issueNumber() const { return m_issueNumber; }
    void setIssueNumber(const QString& text) { m_issueNumber = text; }
    QString issueExtension() const { return m_issueExtension; }
    void setIssueExtension(const QString& text) { m_issueExtension = text; }
    QString dateString() const { return m_dateString; }
    void setDateString(const QString& text) { m_dateString = text; }

    // The comic an update or match query is about, and the paperback section it is about when
    // it is one; none for add queries. Both belong to the document's context, which outlives the
    // query's run.
    model::CBComic* collectible() const { return m_collectible; }
    void setCollectible(model::CBComic* comic) { m_collectible = comic; }
    model::CBComicStory* story() const { return m_story; }
    void setStory(model::CBComicStory* story) { m_story = story; }

private:
    model::CBComic* m_collectible = nullptr;
    model::CBComicStory* m_story = nullptr;
    QString m_seriesTitle;
    QString m_language;
    QString m_seriesID;
    QString m_barcode;
    QString m_updateType;
    QString m_comicID;
    QString m_issueTitle;
    QString m_issueNumber;
    QString m_issueExtension;
    QString m_dateString;
};

} // namespace cv
