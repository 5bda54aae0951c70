#pragma once

#include <QLabel>

namespace cv
{

// A text label that behaves as a link: a pointing hand over it, and clicked() on a single click.
// A double click does not send a second action.
class CBLinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CBLinkLabel(QWidget* parent = nullptr);
    explicit CBLinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked(cv::CBLinkLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Set by the second press of a double click, so that its release sends nothing.
    bool m_multiClick = false;
};

} // namespace cv
