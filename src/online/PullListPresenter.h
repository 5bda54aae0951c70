#pragma once

#include "online/SearchTabPresenter.h"

namespace cv
{

namespace document
{
class UserDefaults;
}

// The pull list tab without its widgets: the series the user follows, kept in the user defaults
// under "kSearchPreferencesFavorites" as a list of {"$class", "seriesID", "title",
// "publisherName"}. Expanding a series always asks for its issues again, so the list shows what
// the database holds now.
class PullListPresenter : public SearchTabPresenter
{
    Q_OBJECT

public:
    static constexpr char kFavoritesKey[] = "kSearchPreferencesFavorites";
    static constexpr char kEntryClass[] = "CBSearchResultComic";

    PullListPresenter(const SearchResultServices& services, document::UserDefaults& defaults,
                      QObject* parent = nullptr);

    // Adds a series row's series; false when it has no series id or is on the list already.
    bool addSeries(const CBSearchResult& series);
    bool removeSeries(const QString& seriesID);
    QStringList seriesIDs() const;
    // Stores the list in title order (numbers by value), up or down, and shows it so.
    void sortByTitle(bool ascending);

    // Shows the stored series, one row each.
    void reload();
    void expand(CBSearchResult& result) override;

private:
    QVariantList storedEntries() const;

    document::UserDefaults& m_defaults;
};

} // namespace cv
