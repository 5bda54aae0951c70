#pragma once

#include "model/proxies/LinkProxy.h"

namespace cv::model
{

// One file link across the edited comics: address, description, rank and type, written to every
// managed link while the proxy is prepared; its type texts and icon are the representative's.
class CBComicProxyLocalLink : public LinkProxy
{
    CV_REFLECTABLE
public:
    CBComicProxyLocalLink();

    QString itemClass() const override { return QStringLiteral("CBLinkBaseBookCollectible"); }

    QString TypeIDString() const;
    QString Type() const;
    QString Icon() const;

private:
    QString representativeText(QStringView key) const;
};

} // namespace cv::model
