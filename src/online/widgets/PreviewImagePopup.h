#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace cv
{

// Shows a downloaded cover over the link window, scaled down to fit the screen; a click or
// Escape closes it. A file that is not a picture shows a short message instead.
class PreviewImagePopup : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewImagePopup(const QString& path, QWidget* parent = nullptr);

    // The picture read from the file; null when it could not be read.
    const QImage& image() const { return m_image; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};

} // namespace cv
