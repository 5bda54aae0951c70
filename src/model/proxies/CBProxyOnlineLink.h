#pragma once

#include "model/proxies/CBProxyItem.h"
#include "model/proxies/LinkProxyFields.h"

namespace cv::model
{

// One web link across the edited items: address, description, rank and type, written to every
// managed link while the proxy is prepared.
class CBProxyOnlineLink : public CBProxyItem
{
    CV_REFLECTABLE
public:
    CBProxyOnlineLink();

    QStringList compareKeys() const override { return LinkProxyFields::keys(); }
    QStringList linkedKeys() const override { return LinkProxyFields::keys(); }

    const QString& URL() const { return m_fields.url; }
    void setURL(const QString& url);
    const QString& Description() const { return m_fields.description; }
    void setDescription(const QString& text);
    qint64 Rank() const { return m_fields.rank; }
    void setRank(qint64 rank);
    qint64 TypeID() const { return m_fields.typeID; }
    void setTypeID(qint64 typeID);

private:
    LinkProxyFields m_fields;
};

// The web links of comics.
class CBComicProxyOnlineLink : public CBProxyOnlineLink
{
    CV_REFLECTABLE
public:
    QString itemClass() const override { return QStringLiteral("CBLinkBaseBookCollectible"); }
};

} // namespace cv::model
