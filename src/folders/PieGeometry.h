#pragma once

#include "folders/ChartGeometry.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace cv
{

// The geometry of the statistics pie, computed once per change of values or size. Coordinates
// grow downwards; angles are degrees from the positive x axis, so slices follow one another
// clockwise on screen from the 3 o'clock position.
struct PieGeometry {
    struct Slice {
        double startAngle = 0;
        double endAngle = 0;
        QPointF labelAnchor; // the outline's point in the middle of the slice's arc
        QPainterPath outline;
    };
    // Sections of the view by the quarter that holds a label's anchor.
    enum Section { None = 0, TopLeft = 1, TopRight = 2, BottomLeft = 3, BottomRight = 4 };
    struct Label {
        QString text;
        QPointF position; // top-left corner of the text
        QSizeF size;
        Section section = None;
    };

    QRectF pieSquare;
    QPointF centre;
    double radius = 0;
    std::vector<Slice> slices;
    std::vector<Label> labels;

    // Nothing but the disc is drawn without values or when they sum to 0. Values below 1 in
    // total fill only their share of the circle (360 degrees per unit at most).
    static PieGeometry compute(const QRectF& bounds, const QList<double>& values,
                               const QStringList& names, const ChartTextMeasure& measure);
};

} // namespace cv
