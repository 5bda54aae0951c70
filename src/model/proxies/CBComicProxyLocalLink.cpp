/*
 * Exposes the shared link keys from declareLinkKeys and adds three read-only texts. Those are
 * fetched by key from the last managed link at each call, so the proxy keeps no copy that could go
 * stale.
 */
#include "model/proxies/CBComicProxyLocalLink.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBComicProxyLocalLink::staticClassInfo()
{
    // The lambda lets the builder be a named local while the info is still built just once.
    static const auto info = [] {
        ClassBuilder<CBComicProxyLocalLink> builder(QStringLiteral("CBComicProxyLocalLink"),
                                                    QString(), &CBProxyItem::staticClassInfo());
        return declareLinkKeys(builder)
            .derived(QStringLiteral("TypeIDString"), &CBComicProxyLocalLink::TypeIDString)
            .derived(QStringLiteral("Type"), &CBComicProxyLocalLink::Type)
            .derived(QStringLiteral("Icon"), &CBComicProxyLocalLink::Icon)
            .build();
    }();
    return *info;
}

CBComicProxyLocalLink::CBComicProxyLocalLink()
    : LinkProxy(QStringLiteral("LocalLinks"), QStringLiteral("addLocalLinksObject:"),
                QStringLiteral("removeLocalLinksObject:"))
{
}

// Gives a null text when no link is managed.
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
