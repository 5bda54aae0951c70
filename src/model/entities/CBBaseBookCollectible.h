#pragma once

#include "model/entities/CBCollectible.h"

#include <vector>

namespace cv::model
{

class CBLookupItemComic;
class CBPublisher;
class CBSeries;

// A book-like item: series, publisher, the book pick lists, genres, and its ranked credits,
// character appearances and links.
class CBBaseBookCollectible : public CBCollectible
{
    CV_REFLECTABLE
public:
    // The pick-list texts edited in place of the relationships: each holds the display name of
    // its value while the item is edited.
    void loadTransients() override;
    void unloadTransients() override;
    QStringList keyPathsNeedsObserving() const override;

    const QString& seriesString() const { return m_seriesString; }
    void setSeriesString(const QString& text);

protected:
    // Transient text → the relationship it stands for.
    struct TransientText {
        QString CBBaseBookCollectible::*text;
        const char* key;
        const char* relationship;
    };
    static const std::vector<TransientText>& transientTexts();

    QString m_seriesString;
    QString m_editionString;
    QString m_publisherString;
    QString m_formatString;
    QString m_printedbyString;
    QString m_countryString;
    QString m_languageString;
    QString m_locationString;
    QString m_storeString;
    QString m_conditionString;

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

} // namespace cv::model
