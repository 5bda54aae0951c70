#pragma once

#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>

// Placement and sizing of the edit windows' small popups.
namespace cv::PopupGeometry
{

// The size an image is shown at within the visible area of the screen. A too tall image is
// brought to the visible height (its width scaled in proportion, rounded half away from zero)
// and its width is not checked again; else a too wide one to the visible width; else it keeps its
// pixel size.
QSize fittedImageSize(QSize pixelSize, QSize visibleSize);

// Where a popup of popupSize opens for a control at anchor (global coordinates): below it, left
// edges level, moved up above it or left where the screen's available area would cut it off.
QRect anchoredRect(const QRect& anchor, QSize popupSize, const QRect& available);

// The day a calendar opens on for a stored date text: "yyyy-MM-dd" as it is, "yyyy-MM" on the
// 1st of that month, "yyyy" on 1 January; an invalid date for anything else.
QDate pickerDate(const QString& text);

} // namespace cv::PopupGeometry
