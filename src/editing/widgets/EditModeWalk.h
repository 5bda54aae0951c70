#pragma once

#include "editing/EditViewPresenter.h"

class QComboBox;
class QLineEdit;
class QWidget;

// What the edit windows do to all their controls at once.
namespace cv::EditModeWalk
{

// Switches every clearable control under `content` (children of children included, controls
// made at run time too, decimal and integer fields among the text fields) to single or multiple
// edit; a change of mode ends clear-all.
void apply(QWidget* content, bool editingMultiple);

// Shows the edited items' values in a field: their common value, or an empty field with the
// "[var]" placeholder when they disagree.
void show(QLineEdit* field, const EditViewPresenter::FieldDisplay& display);
void show(QComboBox* combo, const EditViewPresenter::FieldDisplay& display);

} // namespace cv::EditModeWalk
