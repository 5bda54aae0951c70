#include "model/proxies/CBComicProxyLocalLink.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBComicProxyLocalLink::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComicProxyLocalLink>(QStringLiteral("CBComicProxyLocalLink"), QString(),
                                            &CBProxyItem::staticClassInfo())
            .derived(QStringLiteral("URL"), &CBComicProxyLocalLink::URL,
                     &CBComicProxyLocalLink::setURL)
            .derived(QStringLiteral("Description"), &CBComicProxyLocalLink::Description,
                     &CBComicProxyLocalLink::setDescription)
            .derived(QStringLiteral("Rank"), &CBComicProxyLocalLink::Rank,
                     &CBComicProxyLocalLink::setRank)
            .derived(QStringLiteral("TypeID"), &CBComicProxyLocalLink::TypeID,
                     &CBComicProxyLocalLink::setTypeID)
            .derived(QStringLiteral("TypeIDString"), &CBComicProxyLocalLink::TypeIDString)
            .derived(QStringLiteral("Type"), &CBComicProxyLocalLink::Type)
            .derived(QStringLiteral("Icon"), &CBComicProxyLocalLink::Icon)
            .build();
    return *info;
}

CBComicProxyLocalLink::CBComicProxyLocalLink()
    : CBProxyItem(QStringLiteral("LocalLinks"), QStringLiteral("addLocalLinksObject:"),
                  QStringLiteral("removeLocalLinksObject:"))
{
}

void CBComicProxyLocalLink::setURL(const QString& url)
{
    m_fields.url = url;
    writeThrough(QStringLiteral("URL"), Value(url));
}

void CBComicProxyLocalLink::setDescription(const QString& text)
{
    m_fields.description = text;
    writeThrough(QStringLiteral("Description"), Value(text));
}

void CBComicProxyLocalLink::setRank(qint64 rank)
{
    m_fields.rank = rank;
    writeThrough(QStringLiteral("Rank"), Value(rank));
}

void CBComicProxyLocalLink::setTypeID(qint64 typeID)
{
    m_fields.typeID = typeID;
    writeThrough(QStringLiteral("TypeID"), Value(typeID));
}

QString CBComicProxyLocalLink::representativeText(QStringView key) const
{
    const Reflectable* link = lastManagedItem();
    return link ? link->valueForKey(key).toString() : QString();
}

QString CBComicProxyLocalLink::TypeIDString() const
{
    return representativeText(u"TypeIDString");
}

QString CBComicProxyLocalLink::Type() const
{
    return representativeText(u"Type");
}

QString CBComicProxyLocalLink::Icon() const
{
    return representativeText(u"Icon");
}

} // namespace cv::model
