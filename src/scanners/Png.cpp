#include "scanners/Png.h"

#include "scanners/RWObject.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace cv::scanners
{

namespace
{

// A photo of a label needs no more: a camera of 48 megapixels stays inside, and the header of a
// file of a few hundred bytes may not make the reader claim gigabytes.
constexpr png_uint_32 kMaximumSide = 16384;
constexpr std::uint64_t kMaximumPixels = std::uint64_t(50) * 1000 * 1000;

void readData(png_structp png, png_bytep data, png_size_t length)
{
    auto* stream = static_cast<RWObject*>(png_get_io_ptr(png));
    if (!stream || stream->Read(data, length, 1) != 1)
        png_error(png, "Read Error");
}

void error(png_structp png, png_const_charp message)
{
    std::printf("error %s\n", message);
    png_longjmp(png, 1);
}

void warning(png_structp, png_const_charp message)
{
    std::printf("warning %s\n", message);
}

} // namespace

std::unique_ptr<Surface> Png::Read(RWObject* stream)
{
    if (!stream)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &error, &warning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Owned outside the jump: a decoding error returns here and they are released.
    Surface* volatile surface = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        delete surface;
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, stream, &readData);
    // The library refuses larger headers itself, before anything is allocated for them.
    png_set_user_limits(png, kMaximumSide, kMaximumSide);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    // Grey images of either kind become RGB: the recogniser reads three colour bytes a pixel.
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    if (width == 0 || height == 0 || width > kMaximumSide || height > kMaximumSide ||
        std::uint64_t(width) * height > kMaximumPixels || (channels != 3 && channels != 4) ||
        png_get_rowbytes(png, info) != width * channels)
        png_error(png, "unsupported image layout");
    surface = new Surface(static_cast<int>(width), static_cast<int>(height), channels);
    rows = new png_bytep[height];
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = surface->pixels() + static_cast<size_t>(y) * width * channels;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    return std::unique_ptr<Surface>(surface);
}

} // namespace cv::scanners
