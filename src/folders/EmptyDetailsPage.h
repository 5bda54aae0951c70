#pragma once

#include <QByteArray>
#include <QString>

namespace cv
{

// The page the details pane shows while nothing is selected: no content, only the current
// variant's style sheet, so the pane keeps the variant's colours. Loaded as UTF-8 HTML with the
// template's folder as base.
QByteArray emptyDetailsPage(const QString& cssFile);

} // namespace cv
