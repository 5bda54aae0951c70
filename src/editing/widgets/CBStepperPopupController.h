#pragma once

#include "editing/widgets/CBValuePopup.h"

class QSpinBox;

namespace cv
{

// A stepper for one integer. OK answers 1 with the number in the field's text, so a number typed
// and not yet stepped counts; Cancel answers 0 and leaves value() as given.
class CBStepperPopupController : public CBValuePopup
{
    Q_OBJECT
public:
    explicit CBStepperPopupController(QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    void setValue(qint64 value);

    QSpinBox* textField() const { return m_field; }

public slots:
    void commitWindow() override;

private:
    QSpinBox* m_field;
    qint64 m_value = 0;
};

} // namespace cv
