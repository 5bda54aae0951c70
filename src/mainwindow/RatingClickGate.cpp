/*
 * Refuses the first query after a selection change, then accepts the selected row.
 */
#include "mainwindow/RatingClickGate.h"

namespace cv::mainwindow
{

bool RatingClickGate::isEditable(int row, int selectedRow)
{
    if (row >= 0 && row == selectedRow && m_shouldChange)
        return true;
    m_shouldChange = true;
    return false;
}

} // namespace cv::mainwindow
