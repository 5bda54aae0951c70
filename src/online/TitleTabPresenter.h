#pragma once

#include "online/SearchTabPresenter.h"

#include <QStringList>

namespace cv
{

// The title tab without its widgets: one series title at a time is searched at once (the search
// button cancels a running one); its status counts the issues of the series found, and typing
// completes from the collection's own series. Its queries never wait in a queue, so it keeps no
// cached queue either.
class TitleTabPresenter : public SearchTabPresenter
{
    Q_OBJECT

public:
    static constexpr char kClassName[] = "CBComicSearchTitleController";

    explicit TitleTabPresenter(const SearchResultServices& services, QObject* parent = nullptr);

    // The search button: while a query runs, cancels it (its rows stay shown) and answers
    // false; otherwise searches the title now in place of the previous query and answers true.
    bool performSearch(const QString& title);

    bool saveQueue(const QString& supportFolder) const override;
    int restoreQueue(const QString& supportFolder, OnlineEnvironment& environment) override;
    // The found series stay listed after an add run, without their check marks, so that the
    // user may add more of them.
    void removeAddedSearches() override { clearCheckMarks(); }

    // The collection's series titles that completion offers.
    void setOwnSeriesTitles(QStringList titles);
    const QStringList& ownSeriesTitles() const { return m_ownSeries; }
    // Own series whose titles begin with the typed text, whatever the case, sorted.
    QStringList completions(const QString& typed) const;

signals:
    void ownSeriesTitlesChanged(const QStringList& titles);

protected:
    int resultCount(const CBSearchResult& row) const override;

private:
    QStringList m_ownSeries;
};

} // namespace cv
