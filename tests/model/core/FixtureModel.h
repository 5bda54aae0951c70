#pragma once

// A small model in the shape of the real one: an abstract item root, a folded identity record,
// pick-list values with differently named inverses, persons, credits, characters, series, loans
// and comics, plus a plain (not stored) search-result-like class.

#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/core/Reflectable.h"
#include "model/core/ValueTraits.h"

namespace cv::model::fixture
{

class FxItem : public Object
{
    CV_REFLECTABLE
public:
    std::optional<qint64> m_uniqueID;
};

class FxLookup : public FxItem
{
    CV_REFLECTABLE
public:
    QString m_displayName;
    ObjectSet m_comics;
    ObjectSet m_series; // of a frequency
};

class FxSeries : public FxItem
{
    CV_REFLECTABLE
public:
    QString m_displayName;
    ObjectSet m_comics;
    FxLookup* m_frequency = nullptr;
};

class FxPerson : public FxItem
{
    CV_REFLECTABLE
public:
    QString m_displayName;
    ObjectSet m_credits;
    ObjectSet m_appearances;
};

class FxComic;

class FxCreator : public FxItem
{
    CV_REFLECTABLE
public:
    std::optional<qint64> m_roleID;
    FxPerson* m_person = nullptr;
    FxComic* m_comic = nullptr;
};

class FxCharacter : public FxItem
{
    CV_REFLECTABLE
public:
    FxPerson* m_person = nullptr;
    FxComic* m_comic = nullptr;
};

class FxLoan : public FxItem
{
    CV_REFLECTABLE
public:
    QString m_note;
    FxComic* m_lastOf = nullptr;
};

class FxComic;

// The folded search record: "SearchString.SearchString" reads the comic's search text.
class FxSearchRecord : public Reflectable
{
    CV_REFLECTABLE
public:
    explicit FxSearchRecord(FxComic& owner)
        : m_owner(owner)
    {
    }
    QString searchText() const;
    void setSearchText(const QString& text);

private:
    FxComic& m_owner;
};

class FxCollectible : public FxItem
{
    CV_REFLECTABLE
};

class FxComic : public FxCollectible
{
    CV_REFLECTABLE
public:
    QString title() const { return m_title; }
    void setTitle(const QString& t) { assign(&FxComic::m_title, t); }
    QString issueFull() const { return m_issue + m_issueExtension; }
    void updateWriter(const QString& name) { m_writerText = name; }
    FxSearchRecord* searchRecord() const { return &m_searchRecord; }

    QString m_title;
    QString m_issue;
    QString m_issueExtension;
    QString m_tavid;
    QString m_searchText;
    QString m_writerText;
    qint64 m_collectionStatus = 0;
    std::optional<bool> m_readIt;
    double m_price = 0;
    QString m_seriesString; // transient edit text
    FxSeries* m_series = nullptr;
    FxLoan* m_lastLoan = nullptr;
    ObjectSet m_genres;
    ObjectSet m_tags;
    ObjectSet m_creators;
    ObjectSet m_characters;

    int didChangeCalls = 0;

protected:
    void didChange(const PropertyInfo&, const Value&) override { ++didChangeCalls; }

private:
    mutable FxSearchRecord m_searchRecord{*this};
};

// A plain object such as a search result: key-value access without a context.
class FxResult : public Reflectable
{
    CV_REFLECTABLE
public:
    QString m_title;
    qint64 m_score = 0;
    FxResult* m_parent = nullptr;
    QString displayTitle() const { return m_title.toUpper(); }
};

const ClassRegistry& fixtureClasses();

} // namespace cv::model::fixture
