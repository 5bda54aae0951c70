#pragma once

// Stand-in stored classes shaped like the collection: items with three links to shared pick-list
// values, ranked stories and credits, tags through a join table, persons owning their credits,
// and a long text read on first touch. The store's tests and benchmark run on them.

#include "model/core/Object.h"
#include "model/core/Reflectable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace cv::model
{
class ClassRegistry;
}

namespace cv::standin
{

using cv::model::Object;
using cv::model::ObjectSet;

class PickValue : public Object
{
    CV_REFLECTABLE
public:
    qint64 m_uniqueId = 0;
    QString m_displayName;
    QString m_sortName;
    ObjectSet m_books;
};

class Publisher : public PickValue
{
    CV_REFLECTABLE
};

class Format : public PickValue
{
    CV_REFLECTABLE
};

class Genre : public PickValue
{
    CV_REFLECTABLE
};

class Tag : public PickValue
{
    CV_REFLECTABLE
};

class Person : public Object
{
    CV_REFLECTABLE
public:
    qint64 m_uniqueId = 0;
    QString m_displayName;
    ObjectSet m_credits;
};

class Book : public Object
{
    CV_REFLECTABLE
public:
    void awakeFromInsert() override { ++m_awakenedByInsert; }
    // A derived key following two stored ones ("Title (120 pages)").
    QString label() const;

    qint64 m_uniqueId = 0;
    QString m_title;
    QString m_notes; // long text, loaded on first touch
    double m_price = 0;
    bool m_read = false;
    std::optional<qint64> m_pages;
    QDateTime m_added;
    QByteArray m_thumbnail;
    QString m_nimboraHash;
    Publisher* m_publisher = nullptr;
    Format* m_format = nullptr;
    Genre* m_genre = nullptr;
    ObjectSet m_stories;
    ObjectSet m_credits;
    ObjectSet m_tags;
    int m_awakenedByInsert = 0;
};

class Story : public Object
{
    CV_REFLECTABLE
public:
    qint64 m_uniqueId = 0;
    QString m_title;
    qint64 m_rank = 0;
    Book* m_book = nullptr;
};

class Credit : public Object
{
    CV_REFLECTABLE
public:
    qint64 m_rank = 0;
    qint64 m_role = 0;
    Book* m_book = nullptr;
    Person* m_person = nullptr;
};

// Every stand-in class, registered once.
const cv::model::ClassRegistry& standInRegistry();

} // namespace cv::standin
