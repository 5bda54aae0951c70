#pragma once

#include <QString>

namespace cv::test
{

// The package of a rich collection of `comics` comics that the program itself made, shared by
// every test process of this build: made once (the first process to ask makes it while the
// others wait) and made again when the program is rebuilt. Tests copy it, never change it.
// Empty, with the reason in `problem`, when it cannot be made.
QString sharedRichTemplate(int comics, QString* problem);

} // namespace cv::test
