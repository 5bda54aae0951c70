#pragma once

#include <QString>

namespace cv::test
{

// What a CueCat types for a scan: ".serial.type.code." with every part XOR-ed with "C", Base64
// encoded and its letter case swapped.
QString cueCatPart(const QString& text);
QString cueCatScan(const QString& serial, const QString& type, const QString& code);

} // namespace cv::test
