#pragma once

#include "ui/CBWindowController.h"

class QCheckBox;
class QLabel;

namespace cv
{

// A message with a checkbox (typically "do not show this again") and two buttons. Its buttons
// store the result and close the window: showModal() answers kClosed and the caller reads
// returnCode() (1 for OK) and the checkbox afterwards.
class CBCheckboxMessageController : public CBWindowController
{
    Q_OBJECT
public:
    explicit CBCheckboxMessageController(QWidget* parent = nullptr);

    // Fills the window; an empty text keeps the default one.
    void initWithTitle(const QString& title, const QString& message, const QString& checkboxTitle,
                       bool checkboxState);

    int returnCode() const { return m_returnCode; }
    QLabel* messageTextField() const { return m_message; }
    QCheckBox* checkboxButton() const { return m_checkbox; }

    // Each run starts with no button pressed.
    bool prepareItemForBeginEdit() override;

public slots:
    void commitWindow() override;
    void cancelWindow() override;

private:
    QLabel* m_message;
    QCheckBox* m_checkbox;
    int m_returnCode = 0;
};

} // namespace cv
