#pragma once

#include <QString>
#include <QUrl>

namespace cv::OnlineAddress
{

// True for an absolute http or https address with a host. Addresses taken from replies are
// fetched only when this holds, so a reply cannot make us read local files or other schemes.
bool isWebAddress(const QUrl& url);

// The base address of a host setting followed by a path that begins with "/", or an empty text
// when the setting is empty or not a web address.
QString onHost(const QString& hostSetting, const QString& path);

} // namespace cv::OnlineAddress
