/*
 * Keeps the clear-all mark in the control's own palette, so isGrey() reads back the Base colour
 * that apply() painted and no separate flag exists.
 */
#include "editing/widgets/ClearableLook.h"

#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

namespace cv::ClearableLook
{
namespace
{
const QColor kClearAllColor(220, 220, 220);
}

void apply(QWidget* control, bool clearAll)
{
    QPalette palette = control->palette();
    // Asked of the application, since the control's own palette may already hold the grey.
    const QColor normal = QApplication::palette(control).color(QPalette::Base);
    palette.setColor(QPalette::Base, clearAll ? kClearAllColor : normal);
    control->setPalette(palette);
}

bool isGrey(const QWidget* control)
{
    return control->palette().color(QPalette::Base) == kClearAllColor;
}

bool isDeleteKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
}

} // namespace cv::ClearableLook
