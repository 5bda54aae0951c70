#pragma once

#include <cstdint>
#include <vector>

namespace cv::scanners
{

// An image in memory for the barcode recogniser: rows top to bottom without padding, pixels of 3
// (red, green, blue) or 4 bytes (the fourth ignored).
class Surface
{
public:
    Surface(int width, int height, int bytesPerPixel);

    // Null when the width or height is not positive.
    std::uint8_t* pixels() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    const std::uint8_t* pixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerPixel() const { return m_bytesPerPixel; }
    // width × bytesPerPixel × height.
    long long Bytes() const;

    // Copies a w × h block from (sx, sy) of `source` to (dx, dy) here, clipped to both.
    void Blit(const Surface* source, int dx, int dy, int sx, int sy, int w, int h);

private:
    int m_width;
    int m_height;
    int m_bytesPerPixel;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace cv::scanners
