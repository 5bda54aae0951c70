/*
 * Finds the clearable controls below a window's content by type to switch their edit mode, and
 * writes a display value with its placeholder into one field.
 */
#include "editing/widgets/EditModeWalk.h"

#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBClearableTextView.h"

#include <QComboBox>
#include <QLineEdit>

namespace cv::EditModeWalk
{
namespace
{

template <class Control>
void switchAll(QWidget* content, bool editingMultiple)
{
    for (Control* control : content->findChildren<Control*>())
        control->setIsEditingMultipleValues(editingMultiple);
}

} // namespace

void apply(QWidget* content, bool editingMultiple)
{
    if (!content)
        return;
    switchAll<CBClearableComboBox>(content, editingMultiple);
    switchAll<CBClearableTextField>(content, editingMultiple);
    switchAll<CBClearableTextView>(content, editingMultiple);
    switchAll<CBClearableTableView>(content, editingMultiple);
}

void show(QLineEdit* field, const EditViewPresenter::FieldDisplay& display)
{
    // Both are set on every call, so a placeholder left by an earlier display does not stay behind
    // a new value.
    field->setText(display.text);
    field->setPlaceholderText(display.placeholder);
}

void show(QComboBox* combo, const EditViewPresenter::FieldDisplay& display)
{
    // A combo box that is not editable has no line edit and is left as it is.
    if (QLineEdit* edit = combo->lineEdit())
        show(edit, display);
}

} // namespace cv::EditModeWalk
