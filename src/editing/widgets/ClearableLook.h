#pragma once

class QKeyEvent;
class QWidget;

namespace cv::ClearableLook
{

// Paints a clearable control's background light grey while clear-all is on, and back to the
// normal background when it is off.
void apply(QWidget* control, bool clearAll);
// Whether the control shows the clear-all background.
bool isGrey(const QWidget* control);
// Backspace or forward delete.
bool isDeleteKey(const QKeyEvent* event);

} // namespace cv::ClearableLook
