#pragma once

#include "model/proxies/CBProxyItem.h"
#include "model/proxies/LinkProxyFields.h"

namespace cv::model
{

// One file link across the edited comics: address, description, rank and type, written to every
// managed link while the proxy is prepared; its type texts and icon are the representative's.
class CBComicProxyLocalLink : public CBProxyItem
{
    CV_REFLECTABLE
public:
    CBComicProxyLocalLink();

    QStringList compareKeys() const override { return LinkProxyFields::keys(); }
    QStringList linkedKeys() const override { return LinkProxyFields::keys(); }
    QString itemClass() const override { return QStringLiteral("CBLinkBaseBookCollectible"); }

    const QString& URL() const { return m_fields.url; }
    void setURL(const QString& url);
    const QString& Description() const { return m_fields.description; }
    void setDescription(const QString& text);
    qint64 Rank() const { return m_fields.rank; }
    void setRank(qint64 rank);
    qint64 TypeID() const { return m_fields.typeID; }
    void setTypeID(qint64 typeID);

    QString TypeIDString() const;
    QString Type() const;
    QString Icon() const;

private:
    QString representativeText(QStringView key) const;

    LinkProxyFields m_fields;
};

} // namespace cv::model
