#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace cv::test
{

// Draws EAN-13 symbols as a photographed label might show them, for the image recogniser's tests:
// modules of a few pixels, an optional EAN-2 or EAN-5 add-on nine modules to the right, a
// horizontal blur and seeded noise; and writes them as PNG files of every colour type.
struct EanDrawing {
    QString digits;       // 13 digits (the check digit is drawn as given)
    QString addOn;        // "", 2 or 5 digits
    int module = 3;       // pixels per module
    int leftMargin = 150; // pixels of quiet zone before the symbol
    int rightMargin = 60;
    int height = 80;
    int blur = 0;  // radius of a box blur in pixels
    int noise = 0; // largest change of a pixel's grey value
    unsigned seed = 1;
};

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // 0 black … 255 white
};

GreyImage drawEan(const EanDrawing& drawing);
// A flat image, or pure noise, of the given size.
GreyImage flatImage(int width, int height, std::uint8_t grey);
GreyImage noiseImage(int width, int height, unsigned seed);

enum class PngKind {
    Rgb8,
    Rgba8,
    Rgb16,
    Grey8,
    Grey16,
    GreyAlpha8,
    GreyTransparent, // grey with a tRNS chunk
    Palette8,
    PaletteTransparent, // palette with a tRNS chunk
    Grey1,
};

bool writePng(const QString& path, const GreyImage& image, PngKind kind);

} // namespace cv::test
