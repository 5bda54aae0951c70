#pragma once

#include "mainwindow/widgets/CellIcons.h"

namespace cv::mainwindow
{

// The product's pictures for the icon names the lists' models answer: the generic folder and
// record icons, the home cell of the path bar, and the collection-status dots (one colour per
// status), drawn here so the lists need no image files.
IconLookup listIconLookup();

} // namespace cv::mainwindow
