#pragma once

#include "folders/PieGeometry.h"

#include <QFont>
#include <QWidget>

namespace cv
{

// The statistics pie: up to fifteen slices with boxed white labels, drawn for the dark
// background of the statistics pane.
class PieChartView : public QWidget
{
    Q_OBJECT

public:
    explicit PieChartView(QWidget* parent = nullptr);

    // Names first, then values, as the statistics give them; both are kept as they are.
    void setSegments(const QList<double>& values, const QStringList& names);
    const PieGeometry& pieGeometry() const { return m_geometry; }
    // The black box drawn around a label's text, whole pixels plus half a pixel for its frame.
    static QRectF labelBox(const PieGeometry::Label& label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void recompute();

    QList<double> m_values;
    QStringList m_names;
    QFont m_labelFont;
    PieGeometry m_geometry;
};

} // namespace cv
