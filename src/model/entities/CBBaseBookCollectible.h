#pragma once

#include "model/entities/CBCollectible.h"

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
protected:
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
