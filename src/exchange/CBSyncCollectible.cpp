#include "exchange/CBSyncCollectible.h"

#include "model/entities/CBCollectible.h"
#include "registry/CBApplicationDelegate.h"

using namespace Qt::StringLiterals;

namespace cv::exchange
{

void CBSyncCollectible::setToProcess(bool toProcess)
{
    m_toProcess = toProcess;
    if (m_observer)
        m_observer(*this);
}

QColor CBSyncCollectible::textColor() const
{
    switch (m_syncStatus) {
    case Insert:
        return QColor(Qt::darkGreen);
    case Update:
        return QColor(255, 128, 0);
    case Removal:
        return QColor(Qt::red);
    default:
        return QColor(Qt::black);
    }
}

QVariantMap CBSyncCollectible::toPropertyList() const
{
    return {{u"UniqueID"_s, m_uniqueID}, {u"Year"_s, m_year}};
}

void CBSyncCollectible::readPropertyList(const QVariantMap& values)
{
    m_uniqueID = values.value(u"UniqueID"_s).toLongLong();
    m_year = values.value(u"Year"_s).toString();
    m_toProcess = true;
}

QString CBSyncCollectible::valueForRecordKey(const QString& key) const
{
    if (key == "UniqueID"_L1)
        return QString::number(m_uniqueID);
    if (key == "Year"_L1)
        return m_year;
    return {};
}

void CBSyncCollectible::setValueForRecordKey(const QString& key, const QString& value)
{
    if (key == "UniqueID"_L1)
        m_uniqueID = value.toLongLong();
    else if (key == "Year"_L1)
        m_year = value;
}

QVariantMap CBSyncComic::toPropertyList() const
{
    QVariantMap values = CBSyncCollectible::toPropertyList();
    values.insert(u"issue"_s, m_issue);
    values.insert(u"publisher"_s, m_publisher);
    values.insert(u"seriesName"_s, m_seriesName);
    return values;
}

void CBSyncComic::readPropertyList(const QVariantMap& values)
{
    CBSyncCollectible::readPropertyList(values);
    m_issue = values.value(u"issue"_s).toString();
    m_publisher = values.value(u"publisher"_s).toString();
    m_seriesName = values.value(u"seriesName"_s).toString();
}

QString CBSyncComic::valueForRecordKey(const QString& key) const
{
    if (key == "issue"_L1)
        return m_issue;
    if (key == "publisher"_L1)
        return m_publisher;
    if (key == "seriesName"_L1)
        return m_seriesName;
    return CBSyncCollectible::valueForRecordKey(key);
}

void CBSyncComic::setValueForRecordKey(const QString& key, const QString& value)
{
    if (key == "issue"_L1)
        m_issue = value;
    else if (key == "publisher"_L1)
        m_publisher = value;
    else if (key == "seriesName"_L1)
        m_seriesName = value;
    else
        CBSyncCollectible::setValueForRecordKey(key, value);
}

std::shared_ptr<CBSyncComic> CBSyncComic::generateExportInfo(const model::CBCollectible& item,
                                                             const CBApplicationDelegate& metadata)
{
    auto record = std::make_shared<CBSyncComic>();
    for (const QString& title : metadata.syncItemColumnTitles()) {
        const CBSyncItemMetadata row = metadata.syncItemMetadataForKey(title);
        if (row.key.isEmpty())
            continue;
        record->setValueForRecordKey(row.key, item.valueForKeyPath(row.keyPath).toString());
    }
    return record;
}

} // namespace cv::exchange
