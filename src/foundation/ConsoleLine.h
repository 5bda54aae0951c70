#pragma once

#include <QString>

#include <source_location>

namespace cv
{

// Writes a line to the console (standard error) carrying the calling source file's name and line,
// as every error path does: "ISBN.cpp [56]: ISBN string '12' too short".
void writeLocatedConsoleLine(const QString& text,
                             std::source_location where = std::source_location::current());

} // namespace cv
