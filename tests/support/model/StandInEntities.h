#pragma once

// Stand-in stored classes shaped like the collection: items with three links to shared pick-list
// values, ranked stories and credits, tags through a join table, persons owning their credits,
// and a long text read on first touch. The store's tests and benchmark run on them.

#include "model/core/Object.h"
#include "model/core/Reflectable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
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

// A person's display name is required.
class Person : public Object
{
    CV_REFLECTABLE
public:
    qint64 m_uniqueId = 0;
    QString m_displayName;
    ObjectSet m_credits;
};

// What the save-time hooks of the books saw, kept outside the objects so that a deleted object's
// last call can still be read.
struct SaveHookLog {
    QStringList calls;          // "willSave A", "didSave A", "didCommitDeletion A"
    bool titleUntitled = false; // will-save names a book without a title "Untitled"
    QString refusedTitle;       // the own validation refuses a book of this title
    // Runs in each book's willSave after the call is logged.
    std::function<void(class Book&)> onWillSave;
};

class Book : public Object
{
    CV_REFLECTABLE
public:
    void awakeFromInsert() override { ++m_awakenedByInsert; }
    // A derived key following two stored ones ("Title (120 pages)").
    QString label() const;
    void willSave() override;
    void didSave() override;
    void didCommitDeletion() override;
    std::optional<cv::model::ValidationFailure> validateForSave() const override;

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
    ObjectSet m_onlineLinks;
    ObjectSet m_localLinks;
    int m_awakenedByInsert = 0;
    SaveHookLog* m_hookLog = nullptr;
};

// One class standing for two entities ("OnlineLink", "LocalLink") in one shared table: each
// entity has its own rows, numbers and inverse on the book.
class Link : public Object
{
    CV_REFLECTABLE
public:
    qint64 m_uniqueId = 0;
    QString m_url;
    Book* m_book = nullptr;
};

// A story's book is required: a save refuses an orphan story.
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
