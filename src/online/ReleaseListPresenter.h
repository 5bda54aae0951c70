#pragma once

#include "online/SearchTabPresenter.h"

#include <QDateTime>
#include <QSet>

#include <functional>
#include <optional>

namespace cv
{

namespace document
{
class UserDefaults;
}

// The new-releases and daily-updates tabs without their widgets. Each asks the database at most
// once in two days and keeps its last good answer in the user defaults, so the tab shows it at
// once. A check counts only when its reply arrived and parsed: a failed query keeps the stored
// answer and the date of the last good check, so the next opening of the tab asks again.
class ReleaseListPresenter : public SearchTabPresenter
{
    Q_OBJECT

public:
    enum class Kind { NewReleases, DailyUpdates };
    // Which new releases show: those of series on the pull list, of series the collection
    // holds, or all of them.
    enum Filter { PullListReleases = 0, CollectionReleases = 1, AllReleases = 2 };
    static constexpr qint64 kDaysBetweenChecks = 2;

    // `defaults` must outlive the presenter; it holds the check date and the stored answer.
    ReleaseListPresenter(Kind kind, const SearchResultServices& services,
                         document::UserDefaults& defaults, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    QString lastCheckKey() const;
    QString lastResultsKey() const;

    // Whether a check is due: none stored, two whole days passed, or a stored date in the
    // future (the clock was set back).
    static bool isCheckDue(const std::optional<QDateTime>& lastCheck, const QDateTime& now);
    std::optional<QDateTime> lastCheck() const;

    // The tab is opened: the stored answer is shown, and a due check is started. True when a
    // query started.
    bool refresh();

    // The series the collection holds, which daily updates always and new releases on request
    // show alone; none set shows every series.
    void setOwnedSeriesFilter(std::function<bool(const CBSearchResult&)> owned)
    {
        m_owned = std::move(owned);
    }
    // The same by the online ids of the collection's series: a row is kept when its online id,
    // read as a number, is one of them. Titles are not compared: two series may share a title,
    // and a series may be renamed on either side.
    void setOwnedSeriesIDs(QSet<qint64> seriesIDs);

    // New releases: the filter of the shown list; the pull list's series after creation.
    int selectedFilter() const { return m_selectedFilter; }
    // Shows the last answer again through the filter.
    void setSelectedFilter(int filter);

    // The stored answer's saved form: {"$class", "queryType", "resultXML"}.
    static QVariantMap encodeAnswer(int queryType, const QString& resultXML);

    // The list stays as it is after an add run, without its check marks.
    void removeAddedSearches() override { clearCheckMarks(); }

    // The add window closed: the list goes, so that the next opening builds it again from the
    // stored answer through the collection as it is then (series added meanwhile count).
    void dropShownList();

protected:
    int resultCount(const CBSearchResult& row) const override;
    void didShowReply(CBSearchComic& search) override;
    bool addsShowAllRows() const override;
    bool keepsRow(const CBSearchResult& row) const override;
    void didFailReply(CBSearchComic& search, int returnCode) override;
    bool offersMissingReport() const override { return false; }

private:
    void showStoredAnswer();

    Kind m_kind;
    document::UserDefaults& m_defaults;
    std::function<bool(const CBSearchResult&)> m_owned;
    QDateTime m_startedAt;
    int m_selectedFilter = PullListReleases;
};

} // namespace cv
