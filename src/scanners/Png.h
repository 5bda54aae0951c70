#pragma once

#include "scanners/Surface.h"

#include <memory>

namespace cv::scanners
{

class RWObject;

// Decodes a PNG image from a stream into 3- or 4-byte pixels for the recogniser: 16-bit samples
// cut to 8 bits, small samples unpacked, palettes and grey (with or without alpha) made RGB,
// transparency expanded into an alpha byte. Null for no stream, any decoding error (the
// library's message is printed) or an image larger than 16384 pixels a side or 50 megapixels.
namespace Png
{
std::unique_ptr<Surface> Read(RWObject* stream);
}

} // namespace cv::scanners
