#pragma once

#include <QString>

namespace cv
{

// What a control held when the edit window saved: its text, whether the user asked to clear the
// field in every item (the clear-all state of multiple edit) and whether it is a combo box, whose
// texts name pick-list values. Taken from the controls, so the transfer rules never touch widgets.
struct FieldInput {
    QString text;
    bool clearAll = false;
    bool isCombo = false;
};

} // namespace cv
