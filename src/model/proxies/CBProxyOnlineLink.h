#pragma once

#include "model/proxies/LinkProxy.h"

namespace cv::model
{

// One web link across the edited items: address, description, rank and type, written to every
// managed link while the proxy is prepared.
class CBProxyOnlineLink : public LinkProxy
{
    CV_REFLECTABLE
public:
    CBProxyOnlineLink();
};

// The web links of comics.
class CBComicProxyOnlineLink : public CBProxyOnlineLink
{
    CV_REFLECTABLE
public:
    QString itemClass() const override { return QStringLiteral("CBLinkBaseBookCollectible"); }
};

} // namespace cv::model
