/*
 * Describes the web-link proxies to the reflection tables and binds them to the relationship
 * through which their links are added and removed. The comic class declares no keys itself and
 * names the general class as its parent.
 */
#include "model/proxies/CBProxyOnlineLink.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBProxyOnlineLink::staticClassInfo()
{
    static const auto info = [] {
        // The builder needs a name because declareLinkKeys takes it by non-const reference, which
        // a temporary cannot bind to.
        ClassBuilder<CBProxyOnlineLink> builder(QStringLiteral("CBProxyOnlineLink"), QString(),
                                                &CBProxyItem::staticClassInfo());
        return declareLinkKeys(builder).build();
    }();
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
    : LinkProxy(QStringLiteral("OnlineLinks"), QStringLiteral("addOnlineLinksObject:"),
                QStringLiteral("removeOnlineLinksObject:"))
{
}

} // namespace cv::model
