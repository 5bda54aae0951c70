/*
 * Lets the user enter one integer in a spin box, keeping the result apart from the box. Only OK
 * replaces it, by reading the field's text before finishing the popup.
 */
#include "editing/widgets/CBStepperPopupController.h"

#include "model/core/Value.h"

#include <QDialogButtonBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace cv
{

CBStepperPopupController::CBStepperPopupController(QWidget* parent)
    : CBValuePopup(parent)
    , m_field(new QSpinBox(this))
{
    setObjectName(QStringLiteral("StepperPopup"));
    m_field->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBStepperPopupController::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBValuePopup::cancelWindow);
}

void CBStepperPopupController::setValue(qint64 value)
{
    // The number is kept in full, while the box shows the nearest int: 3000000000 appears as
    // 2147483647. Without the clamp the cast could turn it into an unrelated number.
    m_value = value;
    m_field->setValue(
        static_cast<int>(std::clamp<qint64>(value, m_field->minimum(), m_field->maximum())));
}

void CBStepperPopupController::commitWindow()
{
    // The text as the user left it, read the way integers are read everywhere ("12abc" is 12).
    m_value = model::Value(m_field->text()).toInt();
    finish(kCommitted);
}

} // namespace cv

#include "moc_CBStepperPopupController.cpp"
