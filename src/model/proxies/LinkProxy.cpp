/*
 * Keeps a link proxy and its managed links in step: a setter stores the value in the proxy, then
 * passes it to writeThrough under the key's name, which reaches the links only while the proxy is
 * prepared.
 */
#include "model/proxies/LinkProxy.h"

#include "model/core/Value.h"

namespace cv::model
{

LinkProxy::LinkProxy(QString keyPath, QString addSelector, QString removeSelector)
    : CBProxyItem(std::move(keyPath), std::move(addSelector), std::move(removeSelector))
{
}

void LinkProxy::setURL(const QString& url)
{
    m_fields.url = url;
    writeThrough(QStringLiteral("URL"), Value(url));
}

void LinkProxy::setDescription(const QString& text)
{
    m_fields.description = text;
    writeThrough(QStringLiteral("Description"), Value(text));
}

void LinkProxy::setRank(qint64 rank)
{
    m_fields.rank = rank;
    writeThrough(QStringLiteral("Rank"), Value(rank));
}

void LinkProxy::setTypeID(qint64 typeID)
{
    m_fields.typeID = typeID;
    writeThrough(QStringLiteral("TypeID"), Value(typeID));
}

} // namespace cv::model
