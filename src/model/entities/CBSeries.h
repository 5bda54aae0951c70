#pragma once

#include "model/entities/CBLookupItem.h"

#include <QImage>

namespace cv::model
{

class CBFrequency;

// A series: a pick-list value with the online database's series id (`TavID`, 0 when not
// linked), its issue count, frequency, ISSN and backdrop.
class CBSeries : public CBLookupItem
{
    CV_REFLECTABLE
public:
    // The series with the online id, else a new one with that id and `propertyKey` = `value`.
    // Only an id text that reads as an integer above 0 is an id: any other (empty, "0",
    // letters) finds or creates the series by `propertyKey` = `value` instead, so an unlinked
    // series is never taken for another. Nullptr for a missing argument.
    static CBSeries* objectWithSeriesID(const QString& seriesID, const QString& entityName,
                                        const QString& propertyKey, const Value& value,
                                        ObjectContext& context);
    static QStringList editLookupKeys();
    static QStringList editLookupColumns();

    qint64 TavID() const { return m_tavID; }
    void setTavID(qint64 id);
    qint64 NumIssues() const { return m_numIssues; }
    bool completeBool() const { return m_complete; }
    void setCompleteBool(bool complete);
    const QString& Backdrop() const { return m_backdrop; }
    CBFrequency* Frequency() const;

    // theSortName, or the display name when sort titles are off and series sort names not shown.
    QString sortString() const;
    // theSortName when series are shown by sort name, else the display name.
    QString titleString() const;
    QString completeString() const;
    // Its items plus its sections.
    qint64 used() const override;
    // The backdrop image; null when there is none or it cannot be read.
    QImage backdropImage() const;

    void loadTransients() override;
    void unloadTransients() override;
    QStringList keyPathsNeedsObserving() const override;

    // The series record of the mobile export: the value's record, the number of its items and
    // its online id.
    QString toXML(const QString& elementName) const override;

private:
    bool setting(const char* key) const;

    qint64 m_tavID = 0;
    qint64 m_numIssues = 0;
    bool m_complete = false;
    QString m_iSSN;
    QString m_backdrop;
    QString m_frequencyString;
    ObjectSet m_baseBookCollectibles;
    ObjectSet m_stories;
    CBFrequency* m_frequency = nullptr;
};

} // namespace cv::model
