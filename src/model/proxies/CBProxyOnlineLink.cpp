#include "model/proxies/CBProxyOnlineLink.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBProxyOnlineLink::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBProxyOnlineLink>(QStringLiteral("CBProxyOnlineLink"), QString(),
                                        &CBProxyItem::staticClassInfo())
            .derived(QStringLiteral("URL"), &CBProxyOnlineLink::URL, &CBProxyOnlineLink::setURL)
            .derived(QStringLiteral("Description"), &CBProxyOnlineLink::Description,
                     &CBProxyOnlineLink::setDescription)
            .derived(QStringLiteral("Rank"), &CBProxyOnlineLink::Rank, &CBProxyOnlineLink::setRank)
            .derived(QStringLiteral("TypeID"), &CBProxyOnlineLink::TypeID,
                     &CBProxyOnlineLink::setTypeID)
            .build();
    return *info;
}

const ClassInfo& CBComicProxyOnlineLink::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComicProxyOnlineLink>(QStringLiteral("CBComicProxyOnlineLink"), QString(),
                                             &CBProxyOnlineLink::staticClassInfo())
            .build();
    return *info;
}

CBProxyOnlineLink::CBProxyOnlineLink()
    : CBProxyItem(QStringLiteral("OnlineLinks"), QStringLiteral("addOnlineLinksObject:"),
                  QStringLiteral("removeOnlineLinksObject:"))
{
}

void CBProxyOnlineLink::setURL(const QString& url)
{
    m_fields.url = url;
    writeThrough(QStringLiteral("URL"), Value(url));
}

void CBProxyOnlineLink::setDescription(const QString& text)
{
    m_fields.description = text;
    writeThrough(QStringLiteral("Description"), Value(text));
}

void CBProxyOnlineLink::setRank(qint64 rank)
{
    m_fields.rank = rank;
    writeThrough(QStringLiteral("Rank"), Value(rank));
}

void CBProxyOnlineLink::setTypeID(qint64 typeID)
{
    m_fields.typeID = typeID;
    writeThrough(QStringLiteral("TypeID"), Value(typeID));
}

} // namespace cv::model
