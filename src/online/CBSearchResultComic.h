#pragma once

#include "online/CBSearchResult.h"

#include <QList>

namespace cv
{

class CBSearchComic;
class CoverDownloadQueue;
struct CoverDownloadJob;
enum class ImageDownloadError;

// A node of a comic reply: its title key is the row title ("seriesIssue"), it fetches a series'
// issues or an issue's details with comic queries, and it chooses and downloads the images of
// an issue as the user's add settings say.
class CBSearchResultComic : public CBSearchResult
{
    Q_OBJECT
public:
    explicit CBSearchResultComic(const SearchResultServices& services);
    ~CBSearchResultComic() override;

    QString titleKey() const override { return QStringLiteral("seriesIssue"); }
    // The "description" detail, else the title.
    QString addDescription() const override;
    // The "description" detail; else series title, number and extension with " - " and the
    // issue title.
    QString previewDescription() const;
    void setIssueCount(int count);
    // Children in ascending alphanumeric order of their titles.
    void sortIssues();

    // Series rows fetch their issues (type 4, or 9 for daily updates), issue rows their details
    // (5), match rows the match details (8); other rows nothing.
    std::unique_ptr<CBSearch> fetchResultSearch() const override;
    // An unexpanded series row fetches its issues for the search delegate; other rows as the
    // base.
    bool fetchResultWithDelegates() override;
    // Starts the failed fetch of the series' issues again; its end is taken as the first one.
    void retrySearch();

    bool fetchCovers() override;
    bool coverConnectionFailed() const override { return m_coverConnectionFailed; }
    void stopCovers() override;

    // The "bpcomicid" of the detail XML's item element; empty when it has none or does not parse.
    QString getTavIDFromXML() const;
    bool hasPublisher(const QString& publisher) const;

    // The images an add takes from the detail XML, in chain order, by the user's download
    // settings: the front cover and preview art when their settings are 1 or 2; the back cover
    // at 1, at 2 only when the reply marks it a wraparound cover ("yes"), never at 0. Only
    // http and https addresses are taken.
    static QList<CoverDownloadJob> coversToAdd(const QString& detailXML,
                                               const document::UserDefaults& defaults);

    static constexpr char kItemXPath[] = "comicinfo/comiclist/comic";
    // The cover type of the series backdrop in the image chain.
    static constexpr int kSeriesBackdropCover = 8;

protected:
    bool runParseOperation(const QString& selector) override;
    void searchDidFinish(CBSearch& search, int returnCode) override;

private:
    // A row that stands for a series (with issues, or a placeholder for them), not an issue.
    bool isSeriesRow() const;
    void parseIdentifier();
    void parseTitle();
    void parseCredits();
    void parseCharacters();
    void parseCover();
    void takeIssueList(CBSearch& search, int returnCode);
    void failPlaceholder(int returnCode, const QString& text);
    void onCoverFinished(int coverType, const QString& filePath, ImageDownloadError error);

    CoverDownloadQueue* m_covers = nullptr;
    bool m_coverConnectionFailed = false;
};

} // namespace cv
