/*
 * Pure calculations for popups: image size, position on the screen and the date a calendar starts
 * from.
 */
#include "editing/PopupGeometry.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace cv::PopupGeometry
{

QSize fittedImageSize(QSize pixelSize, QSize visibleSize)
{
    const double w = pixelSize.width();
    const double h = pixelSize.height();
    if (w <= 0 || h <= 0)
        return pixelSize;
    // For a visible area of 800x1000, an image of 1000x2000 becomes 500x1000, and one of 3000x2000
    // becomes 1500x1000.
    if (h > visibleSize.height()) {
        const double vh = visibleSize.height();
        return {static_cast<int>(std::round(w * (vh / h))), visibleSize.height()};
    }
    if (w > visibleSize.width()) {
        const double vw = visibleSize.width();
        return {visibleSize.width(), static_cast<int>(std::round(h * (vw / w)))};
    }
    return pixelSize;
}

QRect anchoredRect(const QRect& anchor, QSize popupSize, const QRect& available)
{
    // QRect::bottom() is the last row inside the rectangle, so + 1 starts the popup right beneath
    // the anchor.
    QRect rect(QPoint(anchor.left(), anchor.bottom() + 1), popupSize);
    if (available.isEmpty())
        return rect;
    // The popup moves above only if it fits there whole.
    if (rect.bottom() > available.bottom() && anchor.top() - popupSize.height() >= available.top())
        rect.moveBottom(anchor.top() - 1);
    if (rect.right() > available.right())
        rect.moveRight(available.right());
    // Left and top are limited last, so an oversized popup keeps its top left corner in view.
    rect.moveLeft(std::max(rect.left(), available.left()));
    rect.moveTop(std::max(rect.top(), available.top()));
    return rect;
}

QDate pickerDate(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})(?:-(\\d{1,2})(?:-(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDate::fromString(text.trimmed(), Qt::ISODate);
    const int year = match.captured(1).toInt();
    const int month = match.hasCaptured(2) ? match.captured(2).toInt() : 1;
    const int day = match.hasCaptured(3) ? match.captured(3).toInt() : 1;
    // QDate turns impossible parts such as "2021-13" into an invalid date.
    return QDate(year, month, day);
}

} // namespace cv::PopupGeometry
