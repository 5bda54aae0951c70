/*
 * Applies the page font to whatever widget the concrete view supplies.
 */
#include "folders/widgets/DetailsView.h"

#include <QWidget>

namespace cv
{

void DetailsView::setPageFont(const QFont& font)
{
    widget()->setFont(font);
}

} // namespace cv
