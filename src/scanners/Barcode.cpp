/*
 * Reads an EAN-13 barcode from an image and writes its 13 digits as text. At several heights Scan
 * averages a band of rows into a darkness profile, finds the likely bar area, then tries a range
 * of blur widths, undoing each by deconvolution before decoding. The steps hand results on through
 * members, so their order matters: GetData fills profile, PreLocateBarcode rescales it and sets
 * the bar limits, Deconvolute fills deconvolved, and LocateBarcode fits the module grid and reads
 * digits. The first reading with 13 digits and a matching checksum ends the search.
 */
#include "scanners/Barcode.h"

#include "scanners/Surface.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cv::scanners
{

namespace
{

// The EAN-13 patterns, 7 modules with the first the highest bit and a bar 1.
constexpr int kL[10] = {0x0D, 0x19, 0x13, 0x3D, 0x23, 0x31, 0x2F, 0x3B, 0x37, 0x0B};
// The kL and kG entries all have the highest bit clear and the lowest set, and the kR entries the
// reverse. Score and LocateBarcode take these outer modules as known. No value is in both kL and
// kG, so a left-hand pattern gives the digit and its parity at once.
constexpr int kG[10] = {0x27, 0x33, 0x1B, 0x21, 0x1D, 0x39, 0x05, 0x11, 0x09, 0x17};
constexpr int kR[10] = {0x72, 0x66, 0x6C, 0x42, 0x5C, 0x4E, 0x50, 0x44, 0x48, 0x74};
// The first digit's parity of digits 2 to 7, the first the highest bit, G = 1.
constexpr int kParity[10] = {0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};

// Rescales `values` to 0…1 by their minimum and maximum over the middle nine tenths; false for a
// flat stretch, which has nothing to rescale.
bool rescale(std::vector<float>& values)
{
    const size_t n = values.size();
    // With 1024 values the limits come from indexes 51 to 971, so dark image borders do not set
    // the range. Values outside that stretch are rescaled too and may end below 0 or above 1.
    const size_t from = n / 20;
    const size_t to = 19 * n / 20;
    if (to <= from)
        return false;
    const auto [low, high] = std::minmax_element(values.begin() + static_cast<long>(from),
                                                 values.begin() + static_cast<long>(to));
    const float min = *low;
    const float max = *high;
    // Written as a negation so that NaN limits are refused as well as equal ones, which would
    // divide by zero.
    if (!(max > min))
        return false;
    for (float& v : values)
        v = (v - min) / (max - min);
    return true;
}

} // namespace

// Each call works on its own Barcode object, so nothing carries over from one scan to the next.
int BarcodeScan(const Surface* surface, char* out)
{
    Barcode barcode;
    return barcode.Scan(surface, out);
}

// Returns 1 with the digits in out, else 0, in which case out may hold the remains of a failed
// attempt. The decoder writes just the first 13 characters and VerifyChecksum measures the length,
// so the caller must pass a buffer of at least 14 with the terminator already at index 13.
int Barcode::Scan(const Surface* surface, char* out)
{
    if (!surface || !surface->pixels())
        return 0;
    char best[14] = ".............";
    int bestCount = -1;
    for (const int height : {5, 10}) {
        for (float position = 0.20f; position < 0.80f; position += 0.05f) {
            if (!GetData(*surface, position, height) || !PreLocateBarcode())
                continue;
            // Keeps up to 25 samples of margin on both sides. The bar positions are then made
            // relative to the window, because deconvolved starts at windowStart: a barStart of 100
            // gives windowStart 75 and a new barStart of 25.
            windowStart = barStart > 25 ? barStart - 25 : 0;
            const int windowEnd = std::min(barEnd + 25, static_cast<int>(profile.size()));
            barStart -= windowStart;
            barEnd -= windowStart;
            barMiddle -= windowStart;
            // The true blur is unknown, so each width is tried from the same profile and bar
            // limits, which none of the calls in this loop change.
            for (int width = 3; width <= 24; ++width) {
                CreatePointSpread(width, 2);
                Deconvolute(profile, pointSpread, windowStart, windowEnd - windowStart);
                const int n = LocateBarcode(out);
                const bool valid = VerifyChecksum(out);
                // best serves the progress line printed here; the result itself is in out. Copying
                // 13 characters leaves the terminator of best in place.
                if (n > bestCount || (n == bestCount && valid)) {
                    std::memcpy(best, out, 13);
                    std::printf("%s\n", best);
                    bestCount = n;
                }
                if (n == 13 && valid)
                    return 1;
            }
        }
    }
    return 0;
}

bool Barcode::GetData(const Surface& surface, float position, int height)
{
    profile.clear();
    const int width = surface.width();
    const int bpp = surface.bytesPerPixel();
    if (width <= 0 || surface.height() <= 0 || !surface.pixels())
        return false;
    std::vector<int> rows;
    for (int i = 0; i < height; ++i) {
        // The band is centred on the position: for an image 100 rows high, position 0.20 and
        // height 5 give the rows 18 to 22.
        const int row = static_cast<int>(static_cast<float>(i) +
                                         static_cast<float>(surface.height()) * position -
                                         static_cast<float>(height / 2));
        // A band reaching past the image (a short image) is passed over.
        if (row < 0 || row >= surface.height())
            return false;
        rows.push_back(row);
    }
    profile.reserve(std::max(width, 1024));
    for (int x = 0; x < width; ++x) {
        int sum = 0;
        for (const int row : rows) {
            // Rows are addressed as width times bpp bytes with no padding between them, and at
            // least three bytes per pixel are read.
            const std::uint8_t* pixel =
                surface.pixels() + (static_cast<size_t>(row) * width + x) * bpp;
            sum += pixel[0] + pixel[1] + pixel[2];
        }
        // 765 is three channels of 255, so a white column gives 0 and a black one 1; bars are the
        // high values from here on.
        profile.push_back(1.0f - static_cast<float>(sum) / static_cast<float>(height * 765));
    }
    // Narrow images are padded with their last value, which adds no false edge. The width was
    // checked above, so there is a last value to repeat.
    while (profile.size() < 1024)
        profile.push_back(profile.back());
    return true;
}

bool Barcode::PreLocateBarcode()
{
    const int n = static_cast<int>(profile.size());
    // Provisional limits in the middle half; they are replaced when a bar area is accepted.
    barStart = n / 4;
    barEnd = 3 * n / 4;
    barMiddle = (barStart + barEnd) / 2;
    if (!rescale(profile))
        return false;
    std::vector<int> edges;
    bool inBar = false;
    bool armed = false;
    bool rising = false;
    int changes = 0;
    for (int i = 0; i < n; ++i) {
        const float value = profile[static_cast<size_t>(i)];
        if (i > 0) {
            const bool nowRising = value > profile[static_cast<size_t>(i - 1)];
            // Counts changes between rising and falling since the last restart. A real barcode has
            // many, which the test for 48 below uses to pass over plain dark areas.
            if (i > 1 && nowRising != rising)
                ++changes;
            rising = nowRising;
        }
        if (inBar) {
            // Edges are stored in pairs, the start and then the end of a bar, so outside a bar
            // edges.back() is the end of the last one.
            if (value < 0.25f) {
                edges.push_back(i);
                inBar = false;
            }
            continue;
        }
        // Goes on at the start of a bar, or at the last sample so that a code followed by light up
        // to the edge is still tested.
        if (!(value > 0.2f || i == n - 1))
            continue;
        if (armed && changes >= 48 && edges.size() > 3) {
            const int first = edges.front();
            const int last = edges.back();
            const int span = last - first;
            // Accepts the stretch if the light gap after it is wider than about 6 of 95 modules,
            // it spans more than a seventh of the profile, and the scan is past the first third. A
            // span of 380 needs a gap of more than 24 samples.
            if (span * 6 / 95 < i - last && n / 7 < span && 3 * i > n) {
                barStart = first;
                barEnd = last;
                barMiddle = (first + last) / 2;
                return true;
            }
        }
        // A wide light gap before a bar is taken as the margin in front of a code, and collecting
        // starts afresh. With 1024 samples the gap must exceed 26, and once bars are collected a
        // restart is possible just in the first two thirds.
        if ((edges.empty() && 3 * n / 114 < i) ||
            (edges.size() > 1 && 3 * n / 114 < i - edges.back() && 3 * i / 2 < n)) {
            edges.clear();
            armed = true;
            changes = 0;
        }
        inBar = true;
        edges.push_back(i);
    }
    return false;
}

// Builds the assumed blur as a flat-topped shape centred on index 0, its left half at the far end
// of the array as a circular transform expects. Width 8 and ramp 2 give 1, 1, 1, 0.5, then zeros,
// then 0, 0.5, 1, 1.
void Barcode::CreatePointSpread(int width, int ramp)
{
    const size_t n = profile.size();
    pointSpread.clear();
    for (int k = 0; k < width / 2 - ramp; ++k)
        pointSpread.push_back(1.0f);
    for (int s = 0; s < ramp; ++s)
        pointSpread.push_back(static_cast<float>(ramp - s) / static_cast<float>(ramp));
    for (size_t k = 0; k + static_cast<size_t>(width) < n; ++k)
        pointSpread.push_back(0.0f);
    for (int s = 0; s < ramp; ++s)
        pointSpread.push_back(static_cast<float>(s) / static_cast<float>(ramp));
    while (pointSpread.size() < n)
        pointSpread.push_back(1.0f);
}

void Barcode::Deconvolute(const std::vector<float>& signal, const std::vector<float>& kernel,
                          int start, int count)
{
    // A count of 0 means the rest of the signal from start.
    if (count == 0)
        count = static_cast<int>(signal.size()) - start;
    deconvolved.clear();
    // On unusable ranges deconvolved stays empty, which LocateBarcode reports as 0 digits.
    if (count <= 0 || start < 0 || static_cast<size_t>(start + count) > signal.size() ||
        static_cast<size_t>(count) > kernel.size())
        return;
    // The spectrum of real input is symmetric, so count / 2 + 1 bins hold all of it.
    const int bins = count / 2 + 1;
    double* x = fftw_alloc_real(static_cast<size_t>(count));
    double* h = fftw_alloc_real(static_cast<size_t>(count));
    double* y = fftw_alloc_real(static_cast<size_t>(count));
    fftw_complex* xf = fftw_alloc_complex(static_cast<size_t>(bins));
    fftw_complex* hf = fftw_alloc_complex(static_cast<size_t>(bins));
    fftw_complex* yf = fftw_alloc_complex(static_cast<size_t>(bins));
    for (int i = 0; i < count; ++i) {
        x[i] = signal[static_cast<size_t>(start + i)];
        h[i] = kernel[static_cast<size_t>(i)];
    }
    // FFTW_ESTIMATE leaves the arrays untouched while planning, so they can be filled beforehand.
    // A measuring flag would overwrite x and h.
    fftw_plan forwardX = fftw_plan_dft_r2c_1d(count, x, xf, FFTW_ESTIMATE);
    fftw_plan forwardH = fftw_plan_dft_r2c_1d(count, h, hf, FFTW_ESTIMATE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(count, yf, y, FFTW_ESTIMATE);
    fftw_execute(forwardX);
    fftw_execute(forwardH);
    for (int k = 0; k < bins; ++k) {
        const double xr = xf[k][0], xi = xf[k][1];
        const double hr = hf[k][0], hi = hf[k][1];
        // The added 3 keeps the division from blowing up noise at frequencies the blur has almost
        // wiped out, where |H|² is near 0.
        const double denominator = hr * hr + hi * hi + 3.0;
        // X × conj(H) / (|H|² + 3)
        yf[k][0] = (xr * hr + xi * hi) / denominator;
        yf[k][1] = (xi * hr - xr * hi) / denominator;
    }
    fftw_execute(inverse);
    // FFTW does not normalise the inverse, so the values are count times too large. LocateBarcode
    // rescales them before use.
    deconvolved.assign(y, y + count);
    fftw_destroy_plan(forwardX);
    fftw_destroy_plan(forwardH);
    fftw_destroy_plan(inverse);
    fftw_free(x);
    fftw_free(h);
    fftw_free(y);
    fftw_free(xf);
    fftw_free(hf);
    fftw_free(yf);
}

// Samples the signal at the centre of a module by linear interpolation. With offset 25, scale 3
// and no quadratic term, module 0 lies at 26.5, halfway between samples 26 and 27. Positions
// outside the signal give 0.5, neither bar nor space.
double Barcode::Value(int module, double offset, double scale, double quadratic) const
{
    const double m = module + 0.5;
    const double position = quadratic * m * m + scale * m + offset;
    if (position < 0)
        return 0.5;
    const auto k = static_cast<long long>(position);
    if (k + 1 >= static_cast<long long>(deconvolved.size()))
        return 0.5;
    const double f = position - static_cast<double>(k);
    return deconvolved[static_cast<size_t>(k)] * (1 - f) +
           deconvolved[static_cast<size_t>(k + 1)] * f;
}

// Adds the modules that are bars in any EAN-13 code and subtracts those that are spaces: the
// guards and the outer modules of each digit. A perfectly placed grid on a clean 0 to 1 signal
// scores 18, one for each such bar.
double Barcode::Score(double a, double b, double c) const
{
    double score = Value(0, a, b, c) - Value(1, a, b, c) + Value(2, a, b, c);
    for (int d = 0; d < 6; ++d)
        score += Value(9 + 7 * d, a, b, c) - Value(3 + 7 * d, a, b, c);
    score += Value(46, a, b, c) + Value(48, a, b, c) - Value(45, a, b, c) - Value(47, a, b, c) -
             Value(49, a, b, c);
    for (int d = 0; d < 6; ++d)
        score += Value(50 + 7 * d, a, b, c) - Value(56 + 7 * d, a, b, c);
    score += Value(92, a, b, c) - Value(93, a, b, c) + Value(94, a, b, c);
    return score;
}

void Barcode::OptimizeLocation()
{
    double a = barStart;
    const double span = barEnd - barStart;
    // The start values make the curve pass through barStart at 0, barMiddle at 47.5 and barEnd at
    // 95. Limits of 25 and 405 with middle 215 give c = 0 and b = 4 samples per module.
    double c = 2.0 * (span - 2.0 * (barMiddle - barStart)) / 95.0 / 95.0;
    double b = span / 95.0 - 95.0 * c;
    double score = Score(a, b, c);
    // Each kept step raises the score; the cap only guards against a plateau of rounding.
    for (int pass = 0; pass < 100000; ++pass) {
        bool kept = false;
        const double steps[6][3] = {{0.1, 0, 0},   {-0.1, 0, 0},    {0, 0.01, 0},
                                    {0, -0.01, 0}, {0, 0, 0.00005}, {0, 0, -0.00005}};
        for (const auto& step : steps) {
            const double trial = Score(a + step[0], b + step[1], c + step[2]);
            // A better step is kept at once, so the following steps start from it. A pass in which
            // none helps ends the climb at a local best.
            if (trial > score) {
                a += step[0];
                b += step[1];
                c += step[2];
                score = trial;
                kept = true;
            }
        }
        if (!kept)
            break;
    }
    fitOffset = a;
    fitScale = b;
    fitQuadratic = c;
    fitEnd = a + 95 * b + 9025 * c;
}

// Decides whether an inner module is a bar (1) or a space (0), using the digit's own outer modules
// as reference levels. Values between them are judged by the neighbours: a local dip is a space, a
// local peak a bar, and on a slope the value must exceed both the neighbours' mean and the
// midpoint of the levels.
int Barcode::classify(int module, double space, double bar) const
{
    const double r = Value(module, fitOffset, fitScale, fitQuadratic);
    const double u = Value(module - 1, fitOffset, fitScale, fitQuadratic);
    const double v = Value(module + 1, fitOffset, fitScale, fitQuadratic);
    if (r < space)
        return 0;
    if (r > bar)
        return 1;
    if (r < u && r < v)
        return 0;
    if (r > u && r > v)
        return 1;
    return (2 * r > u + v && 2 * r > space + bar) ? 1 : 0;
}

int Barcode::LocateBarcode(char* out)
{
    // A flat window holds no bars to read.
    if (!rescale(deconvolved))
        return 0;
    OptimizeLocation();
    const auto value = [this](int module) {
        return Value(module, fitOffset, fitScale, fitQuadratic);
    };
    int count = 0;
    int parity = 0;
    for (int d = 0; d < 6; ++d) {
        const int first = 3 + 7 * d;
        const double space = value(first);
        const double bar = value(first + 6);
        // The last module of a left digit is a bar and the first a space, so just the five between
        // are classified, into bits 5 to 1. Bars at k = 2 and 3 give 0x19, the digit 1 in kL.
        int pattern = 1;
        for (int k = 1; k <= 5; ++k)
            pattern |= classify(first + k, space, bar) << (6 - k);
        for (int digit = 0; digit < 10; ++digit) {
            const bool l = pattern == kL[digit];
            if (l || pattern == kG[digit]) {
                out[d + 1] = static_cast<char>('0' + digit);
                ++count;
                // Collects one bit per recognised digit, 1 for a kG pattern. The order LLGLGG
                // gives 0x0B, which stands for a first digit of 1.
                parity = ((parity << 1) | (l ? 0 : 1)) & 0x3F;
                break;
            }
        }
    }
    for (int digit = 0; digit < 10; ++digit) {
        if (parity == kParity[digit]) {
            out[0] = static_cast<char>('0' + digit);
            ++count;
            break;
        }
    }
    for (int d = 0; d < 6; ++d) {
        const int first = 50 + 7 * d;
        const double bar = value(first);
        const double space = value(first + 6);
        // On the right the first module is the bar and the last the space, so the fixed bit is the
        // highest one and the reference levels swap ends.
        int pattern = 0x40;
        for (int k = 1; k <= 5; ++k)
            pattern |= classify(first + k, space, bar) << (6 - k);
        for (int digit = 0; digit < 10; ++digit) {
            if (pattern == kR[digit]) {
                out[d + 7] = static_cast<char>('0' + digit);
                ++count;
                break;
            }
        }
    }
    // Reaches 13 just when all twelve patterns and the parity were recognised; places that were
    // not keep their former character in out.
    return count;
}

bool Barcode::VerifyChecksum(const char* text)
{
    if (!text || std::strlen(text) != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        sum += (text[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    // Gives the digit that brings the weighted sum to a multiple of 10: a sum of 93 asks for 7,
    // and a sum of 90 for 0, not 10.
    return text[12] == static_cast<char>('0' + 9 - (sum + 9) % 10);
}

} // namespace cv::scanners
