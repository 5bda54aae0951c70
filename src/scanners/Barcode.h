#pragma once

#include <vector>

namespace cv::scanners
{

class Surface;

// Reads an EAN-13 barcode in a photographed or scanned image: horizontal bands become darkness
// profiles, a stretch with the rhythm of a barcode between quiet zones is located, the camera's
// blur is removed by deconvolution with box blurs of several widths, the 95 modules are fitted to
// the signal and the digits read with the EAN-13 patterns. The first reading of 13 digits with a
// right check digit wins. Add-on symbols are not read.
class Barcode
{
public:
    // 1 when a barcode was read into `out` (13 digits; the caller's buffer holds at least 14 bytes
    // with a zero at 13), else 0 with the last attempt's characters.
    int Scan(const Surface* surface, char* out);

    // The band's profile; false when the band's rows do not all lie inside the image.
    bool GetData(const Surface& surface, float position, int height);
    bool PreLocateBarcode();
    void CreatePointSpread(int width, int ramp);
    void Deconvolute(const std::vector<float>& signal, const std::vector<float>& kernel, int start,
                     int count);
    int LocateBarcode(char* out);
    void OptimizeLocation();
    double Score(double offset, double scale, double quadratic) const;
    double Value(int module, double offset, double scale, double quadratic) const;
    static bool VerifyChecksum(const char* text);

    std::vector<float> profile;
    std::vector<float> pointSpread;
    std::vector<float> deconvolved;
    int windowStart = 0;
    int barStart = 0;
    int barEnd = 0;
    int barMiddle = 0;
    double fitOffset = 0;
    double fitEnd = 0;
    double fitQuadratic = 0;
    double fitScale = 0;

private:
    int classify(int module, double space, double bar) const;
};

// Runs one Barcode over `surface`; see Barcode::Scan.
int BarcodeScan(const Surface* surface, char* out);

} // namespace cv::scanners
