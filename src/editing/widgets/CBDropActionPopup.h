#pragma once

#include <QFrame>

class QCheckBox;
class QPushButton;

namespace cv
{

// The small question that opens over an image well when a file is dropped and the settings say
// to ask: copy the picture into the database or link to the file, and whether to remember the
// choice. A Qt::Popup frame: a click elsewhere closes it without a choice.
class CBDropActionPopup : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kCopy = 1;
    static constexpr int kLink = 2;

    explicit CBDropActionPopup(QWidget* parent = nullptr);

    // Opens with its top centre at `globalPoint`, 8 pixels below it.
    void popupAt(const QPoint& globalPoint);

    QPushButton* copyButton() const { return m_copy; }
    QPushButton* linkButton() const { return m_link; }
    QCheckBox* dontAskAgainBox() const { return m_dontAskAgain; }

signals:
    // kCopy or kLink, and whether the choice is to be remembered.
    void chosen(int button, bool dontAskAgain);

private:
    QPushButton* m_copy = nullptr;
    QPushButton* m_link = nullptr;
    QCheckBox* m_dontAskAgain = nullptr;
};

} // namespace cv
