#pragma once

#include "online/SearchTabPresenter.h"

#include <QStringList>

namespace cv
{

// The title tab without its widgets: a series title becomes a queued series query; its status
// counts the issues of the series found, and typing completes from the collection's own series.
class TitleTabPresenter : public SearchTabPresenter
{
    Q_OBJECT

public:
    static constexpr char kClassName[] = "CBComicSearchTitleController";

    explicit TitleTabPresenter(const SearchResultServices& services, QObject* parent = nullptr);

    // Queues a query for the title (and issue number, when given); false for an empty title.
    bool queueTitle(const QString& title, const QString& issueNumber = {});

    // The collection's series titles that completion offers.
    void setOwnSeriesTitles(QStringList titles) { m_ownSeries = std::move(titles); }
    const QStringList& ownSeriesTitles() const { return m_ownSeries; }
    // Own series whose titles begin with the typed text, whatever the case, sorted.
    QStringList completions(const QString& typed) const;

protected:
    int resultCount(const CBSearchResult& row) const override;

private:
    QStringList m_ownSeries;
};

} // namespace cv
