/*
 * Holds the pixel buffer of an image and copies clipped blocks between two such buffers.
 */
#include "scanners/Surface.h"

#include <algorithm>
#include <cstring>

namespace cv::scanners
{

Surface::Surface(int width, int height, int bytesPerPixel)
    : m_width(std::max(0, width))
    , m_height(std::max(0, height))
    , m_bytesPerPixel(bytesPerPixel)
{
    // The factors are widened before multiplying, and the new bytes are all zero. Without a
    // positive size the buffer stays empty, which pixels() reports as null.
    if (width > 0 && height > 0 && bytesPerPixel > 0)
        m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) *
                        static_cast<size_t>(bytesPerPixel));
}

long long Surface::Bytes() const
{
    // The cast comes first so that the product is not formed in int: 40000 × 40000 × 3 is 4.8
    // billion.
    return static_cast<long long>(m_width) * m_bytesPerPixel * m_height;
}

void Surface::Blit(const Surface* source, int dx, int dy, int sx, int sy, int w, int h)
{
    if (!source || !source->pixels() || !pixels())
        return;
    w = std::max(0, w);
    h = std::max(0, h);
    dx = std::clamp(dx, 0, m_width);
    dy = std::clamp(dy, 0, m_height);
    sx = std::clamp(sx, 0, source->m_width);
    sy = std::clamp(sy, 0, source->m_height);
    // Runs after the origins are clamped, so neither difference is negative: 10 pixels wanted at
    // dx 95 of a 100-wide surface become 5.
    w = std::min({w, m_width - dx, source->m_width - sx});
    h = std::min({h, m_height - dy, source->m_height - sy});
    // Pixels of this surface's size; a source of another size gives its first bytes of each.
    const int size = std::min(m_bytesPerPixel, source->m_bytesPerPixel);
    for (int r = 0; r < h; ++r) {
        // Pixels go one by one because the two sizes may differ: from 3 bytes to 4, the fourth
        // byte here keeps its value.
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* from =
                source->pixels() +
                (static_cast<size_t>(sy + r) * source->m_width + sx + x) * source->m_bytesPerPixel;
            std::uint8_t* to =
                pixels() + (static_cast<size_t>(dy + r) * m_width + dx + x) * m_bytesPerPixel;
            std::memcpy(to, from, static_cast<size_t>(size));
        }
    }
}

} // namespace cv::scanners
