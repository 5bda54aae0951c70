#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>

#include <functional>

namespace cv::mainwindow
{

// Turns an icon name answered by the model (an icon transformer's result) into a picture; the
// shared widgets library supplies the product's lookup.
using IconLookup = std::function<QIcon(const QString& name)>;

// The icon a cell shows for a data value: a ready icon, pixmap or image as it is, a non-empty
// name through the lookup; a null icon for anything else (an empty text means "no icon").
QIcon cellIcon(const QVariant& value, const IconLookup& lookup);

} // namespace cv::mainwindow
