#pragma once

#include "model/entities/CBItem.h"

namespace cv
{
class CBApplicationDelegate;
class XmlNode;
} // namespace cv

namespace cv::model
{

class CBSeries;

// A story: a section of an item, ranked within it, with its own credits, characters and series.
class CBStory : public CBItem
{
    CV_REFLECTABLE
public:
    void loadTransients() override;
    void unloadTransients() override;
    // Sections hold the values of fields on the section list (items answer 1).
    int getTableViewType() const override { return 9; }

    qint64 Rank() const { return m_rank; }
    void setRank(qint64 rank);
    const QString& Title() const { return m_title; }
    const QString& SubTitle() const { return m_subTitle; }
    const QString& Plot() const { return m_plot; }
    const QString& Notes() const { return m_notes; }
    const QString& UserText1() const { return m_userText1; }
    const QString& UserText2() const { return m_userText2; }
    const ObjectSet& Creators() const;
    const ObjectSet& Characters() const;
    CBSeries* Series() const;

    // Character and credited persons in rank order, nameless ones left out, joined with "; ".
    QString charactersString() const;
    QString creatorsString() const;

    // Appends a credit or character record (rank count + 1); the record, or nullptr.
    Object* addCredit(Object* person, qint64 roleID);
    Object* addCharacter(Object* person);

    // --- Reading a section element. A section is new when read, so it loads without override:
    // a person is credited once, whatever the role.
    virtual void parseStory(const XmlNode& element, const CBApplicationDelegate& metadata);
    void parseCredit(const XmlNode& element, const CBApplicationDelegate& metadata);
    void parseCharacter(const XmlNode& element, const CBApplicationDelegate& metadata);
    // A present series element always replaces the section's series, found by name.
    void parseSeries(const XmlNode& element);

protected:
    void didDuplicateFrom(const CBItem& source) override;

    QString m_title;
    QString m_titleSort;
    QString m_subTitle;
    QString m_plot;
    QString m_notes;
    qint64 m_rank = 0;
    qint64 m_startPage = 0;
    qint64 m_numberOfPages = 0;
    qint64 m_myRating = 0;
    QString m_userText1;
    QString m_userText2;
    QString m_userDefinedValuesXML;
    CBSeries* m_series = nullptr;
    ObjectSet m_creators;
    ObjectSet m_characters;

    QString m_seriesString;
    QString m_userLookup1String;
    QString m_userLookup2String;
    ObjectSet m_userDefinedLookupItems;
};

} // namespace cv::model
