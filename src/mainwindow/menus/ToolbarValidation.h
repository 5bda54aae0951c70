#pragma once

#include "document/MenuValidation.h"

#include <QString>

namespace cv::mainwindow
{

// Whether the toolbar item with `identifier` is enabled for the item list's selection. Edit
// wants one comic, Edit Multiple at least two with a comic last, Remove at least one with a
// comic last, Lend and Return one comic without or with a current loan; every other item is
// always enabled.
bool toolbarItemEnabled(const QString& identifier, const document::SelectionSnapshot& selection);

} // namespace cv::mainwindow
