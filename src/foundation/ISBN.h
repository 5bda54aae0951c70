#pragma once

#include <QString>

namespace cv::ISBN
{

// The 13-digit ISBN (prefix 978 and EAN-13 check digit) for an ISBN-10, ISBN-13 or EAN text;
// blanks at the ends and hyphens are ignored, and a given check digit is recomputed. Null, with
// a console line, when fewer than 12 digits remain or a non-digit is among them.
QString ISBN13String(const QString& text);

// Checks ISBN13String against the known pairs; a mismatch is a fatal programming error. Writes
// "testISBN13 SUCCEEDED" to the console when all pass.
void testISBN13();

} // namespace cv::ISBN
