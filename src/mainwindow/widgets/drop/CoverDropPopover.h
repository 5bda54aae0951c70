#pragma once

#include <QFrame>

class QCheckBox;
class QPushButton;

namespace cv::mainwindow
{

// The small frame that asks what to do with an image file dropped on the details page: copy it
// into the image folder or link it where it lies, optionally for good. It opens below the
// centre of the view it belongs to and closes on a click elsewhere, which chooses nothing.
class CoverDropPopover : public QFrame
{
    Q_OBJECT
public:
    explicit CoverDropPopover(QWidget* parent = nullptr);

    // Opens 8 points below the centre of `anchor`.
    void openBelowCentreOf(const QWidget& anchor);

    QPushButton* copyButton() const { return m_copy; }
    QPushButton* linkButton() const { return m_link; }
    QCheckBox* dontAskAgain() const { return m_dontAsk; }

signals:
    // 1: copy, 2: link; `remember` is the state of the check box.
    void chosen(int tag, bool remember);

private:
    QPushButton* m_copy;
    QPushButton* m_link;
    QCheckBox* m_dontAsk;
};

} // namespace cv::mainwindow
