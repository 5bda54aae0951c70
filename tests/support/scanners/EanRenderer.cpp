/*
 * Turns digits into a string of modules, '1' for a bar and '0' for a space, paints it as a single
 * row of grey values and repeats that row down the image. Blur is applied once to the row, noise
 * to each pixel afterwards, so the lines of a noisy image differ. The flat and noise images share
 * the same grey format, and the PNG writer stores any of them in the colour type asked for.
 */
#include "support/scanners/EanRenderer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace cv::test
{

namespace
{

// Seven modules per digit. The three sets depend on each other: kR is kL with bars and spaces
// exchanged, and kG is kR read backwards, so 0 is 0001101 in kL, 1110010 in kR and 0100111 in kG.
// A changed entry has to keep that relation.
const char* const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                            "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                            "1001110", "1010000", "1000100", "1001000", "1110100"};
const char* const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                 "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
const char* const kAddOn5Parity[10] = {"GGLLL", "GLGLL", "GLLGL", "GLLLG", "LGGLL",
                                       "LLGGL", "LLLGG", "LGLGL", "LGLLG", "LLGLG"};
const char* const kAddOn2Parity[4] = {"LL", "LG", "GL", "GG"};

// The result indexes the tables directly, so the position must lie inside the text and hold a
// decimal digit; digitValue() gives -1 for other characters.
int digit(const QString& text, qsizetype i)
{
    return text.at(i).digitValue();
}

// Only twelve digits get bars of their own. The first one shows solely in the L/G pattern of the
// next six: a leading 5 selects LGGLLG. The length is always 3 + 42 + 5 + 42 + 3 = 95 modules.
std::string mainModules(const QString& digits)
{
    std::string modules = "101";
    const char* parity = kParity[digit(digits, 0)];
    for (int i = 1; i <= 6; ++i)
        modules += parity[i - 1] == 'L' ? kL[digit(digits, i)] : kG[digit(digits, i)];
    modules += "01010";
    for (int i = 7; i <= 12; ++i)
        modules += kR[digit(digits, i)];
    modules += "101";
    return modules;
}

std::string addOnModules(const QString& addOn)
{
    if (addOn.isEmpty())
        return {};
    const char* parity = nullptr;
    if (addOn.size() == 2) {
        // The number modulo 4 picks the pattern: 34 leaves 2, so GL.
        parity = kAddOn2Parity[addOn.toInt() % 4];
    } else {
        // The weighted sum is not drawn as a digit but shows as the parity pattern: 52495 gives 3
        // * 14 + 9 * 11 = 141, so entry 1, GLGLL. Every length other than 0 and 2 arrives here, so
        // the text must have five digits.
        const int sum = 3 * (digit(addOn, 0) + digit(addOn, 2) + digit(addOn, 4)) +
                        9 * (digit(addOn, 1) + digit(addOn, 3));
        parity = kAddOn5Parity[sum % 10];
    }
    std::string modules = "1011";
    for (qsizetype i = 0; i < addOn.size(); ++i) {
        if (i > 0)
            modules += "01";
        modules += parity[i] == 'L' ? kL[digit(addOn, i)] : kG[digit(addOn, i)];
    }
    return modules;
}

} // namespace

GreyImage drawEan(const EanDrawing& drawing)
{
    std::string modules = mainModules(drawing.digits);
    if (!drawing.addOn.isEmpty())
        modules += std::string(9, '0') + addOnModules(drawing.addOn);
    GreyImage image;
    // With the default sizes and a five-digit add-on this is 95 + 9 + 47 = 151 modules, so 150 +
    // 453 + 60 = 663 pixels.
    image.width = drawing.leftMargin + static_cast<int>(modules.size()) * drawing.module +
                  drawing.rightMargin;
    image.height = drawing.height;
    std::vector<int> row(static_cast<size_t>(image.width), 255);
    for (size_t m = 0; m < modules.size(); ++m) {
        if (modules[m] != '1')
            continue;
        for (int p = 0; p < drawing.module; ++p)
            row[static_cast<size_t>(drawing.leftMargin + static_cast<int>(m) * drawing.module +
                                    p)] = 0;
    }
    if (drawing.blur > 0) {
        // A second row is needed, because averaging in place would feed blurred values into the
        // next pixel. Positions past an end repeat the edge pixel, so n is always 2 * blur + 1.
        // With radius 1 the white pixel beside a wide bar becomes (255 + 255 + 0) / 3 = 170.
        std::vector<int> blurred(row.size());
        for (int x = 0; x < image.width; ++x) {
            int sum = 0, n = 0;
            for (int k = -drawing.blur; k <= drawing.blur; ++k) {
                const int at = std::clamp(x + k, 0, image.width - 1);
                sum += row[static_cast<size_t>(at)];
                ++n;
            }
            blurred[static_cast<size_t>(x)] = sum / n;
        }
        row = blurred;
    }
    std::mt19937 random(drawing.seed);
    // The bounds need a noise of zero or more. The same seed repeats the same image, and the sum
    // is clamped below before it is narrowed to a byte.
    std::uniform_int_distribution<int> change(-drawing.noise, drawing.noise);
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<size_t>(y) * image.width + x] =
                static_cast<std::uint8_t>(std::clamp(
                    row[static_cast<size_t>(x)] + (drawing.noise ? change(random) : 0), 0, 255));
    return image;
}

GreyImage flatImage(int width, int height, std::uint8_t grey)
{
    return {
        width, height,
        std::vector<std::uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), grey)};
}

GreyImage noiseImage(int width, int height, unsigned seed)
{
    GreyImage image = flatImage(width, height, 0);
    std::mt19937 random(seed);
    for (std::uint8_t& pixel : image.pixels)
        pixel = static_cast<std::uint8_t>(random() & 0xFF);
    return image;
}

bool writePng(const QString& path, const GreyImage& image, PngKind kind)
{
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The tests run left to right, so setjmp is reached only with a valid png. A fatal libpng
    // error later on jumps back to this point and takes the failure branch.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    int type = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    int channels = 3;
    switch (kind) {
    case PngKind::Rgb8:
        break;
    case PngKind::Rgba8:
        type = PNG_COLOR_TYPE_RGB_ALPHA;
        channels = 4;
        break;
    case PngKind::Rgb16:
        depth = 16;
        break;
    case PngKind::Grey8:
    case PngKind::GreyTransparent:
        type = PNG_COLOR_TYPE_GRAY;
        channels = 1;
        break;
    case PngKind::Grey16:
        type = PNG_COLOR_TYPE_GRAY;
        channels = 1;
        depth = 16;
        break;
    case PngKind::GreyAlpha8:
        type = PNG_COLOR_TYPE_GRAY_ALPHA;
        channels = 2;
        break;
    case PngKind::Palette8:
    case PngKind::PaletteTransparent:
        type = PNG_COLOR_TYPE_PALETTE;
        channels = 1;
        break;
    case PngKind::Grey1:
        type = PNG_COLOR_TYPE_GRAY;
        channels = 1;
        depth = 1;
        break;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), depth, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        // A straight grey ramp makes each index equal to its grey value, so the row loop can write
        // pixels as indices unchanged.
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(i),
                          static_cast<png_byte>(i)};
        png_set_PLTE(png, info, palette, 256);
    }
    if (kind == PngKind::PaletteTransparent) {
        png_byte alpha[1] = {0}; // entry 0 (black) transparent: it decodes black all the same
        png_set_tRNS(png, info, alpha, 1, nullptr);
    } else if (kind == PngKind::GreyTransparent) {
        png_color_16 transparent{};
        // Marks grey value 1 alone as transparent; black and white pixels stay opaque.
        transparent.gray = 1;
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    const int bytesPerSample = depth == 16 ? 2 : 1;
    std::vector<png_byte> row(static_cast<size_t>(image.width) * channels * bytesPerSample + 8);
    for (int y = 0; y < image.height; ++y) {
        // The one-bit case only sets bits, so bars of the previous line would remain without this.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < image.width; ++x) {
            const png_byte grey = image.pixels[static_cast<size_t>(y) * image.width + x];
            if (depth == 1) {
                // Grey from 128 up becomes white. The leftmost pixel takes the highest bit: x = 10
                // lands in byte 1 under mask 0x20.
                if (grey >= 128)
                    row[static_cast<size_t>(x / 8)] |= static_cast<png_byte>(0x80 >> (x % 8));
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                const bool alpha = (channels == 4 && c == 3) || (channels == 2 && c == 1);
                const png_byte value = alpha ? 255 : grey;
                const size_t at = (static_cast<size_t>(x) * channels + c) * bytesPerSample;
                row[at] = value;
                // Repeating the byte scales 8 bits exactly to 16: 0x80 becomes 0x8080 and 255
                // becomes 65535.
                if (bytesPerSample == 2)
                    row[at + 1] = value;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failure here also counts as a failed
    // write.
    return std::fclose(file) == 0;
}

} // namespace cv::test
