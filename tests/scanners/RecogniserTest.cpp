// The image barcode recogniser over drawn EAN-13 labels read back from PNG files: what decodes,
// what must not, and every PNG colour type the reader meets.

#include "scanners/Barcode.h"
#include "scanners/Png.h"
#include "scanners/RWObject.h"
#include "scanners/Surface.h"
#include "support/scanners/EanRenderer.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cv::scanners
{
namespace
{

using namespace Qt::StringLiterals;
using test::PngKind;

// Sends each drawn image through a real PNG file before it is scanned, so a test covers the PNG
// reader and the recogniser together. The folder belongs to the fixture and goes away with it.
class RecogniserTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;

    // Each call overwrites the same file, which works because the surface is fully read before the
    // call returns. The write is checked with EXPECT, since ASSERT cannot be used in a function
    // that returns a value.
    std::unique_ptr<Surface> throughPng(const test::GreyImage& image, PngKind kind)
    {
        const QString path = folder.filePath(u"label.png"_s);
        EXPECT_TRUE(test::writePng(path, image, kind));
        FileObject file(std::fopen(path.toLocal8Bit().constData(), "rb"));
        return Png::Read(&file);
    }

    // The 13 digits read, or "" when nothing was.
    static std::string scan(const Surface* surface)
    {
        // Thirteen digits and a closing zero. The string is built from exactly 13 characters, and
        // only when the result is 1, so a failed scan always compares as "".
        char out[14] = {};
        return BarcodeScan(surface, out) == 1 ? std::string(out, 13) : std::string();
    }
};

TEST_F(RecogniserTest, DrawnLabelsDecode)
{
    struct Case {
        const char* digits;
        const char* addOn;
        int module;
        int blur;
        int noise;
    };
    // The blur of a camera: a box of about one to two modules. (A perfectly sharp image is not
    // what the deconvolution expects, and does not read.)
    const std::pair<int, int> blurs[] = {{2, 1}, {3, 1}, {3, 2}, {3, 3}, {4, 2}, {4, 3}};
    // The lists below multiply out to 4 × 6 × 2 = 48 plain labels and 2 × 5 = 10 with an add-on,
    // 58 images in all.
    std::vector<Case> cases;
    for (const char* digits : {"9780000000002", "4006381333931", "0012345678905", "5901234123457"})
        for (const auto& [module, blur] : blurs)
            for (int noise : {0, 10})
                cases.push_back({digits, "", module, blur, noise});
    // With an add-on nine modules to the right the main symbol still reads; the add-on is not.
    for (const char* addOn : {"12", "51299"})
        for (const auto& [module, blur] : {std::pair{2, 1}, {3, 1}, {3, 2}, {4, 2}, {4, 3}})
            cases.push_back({"9781234567897", addOn, module, blur, 0});
    for (const Case& c : cases) {
        test::EanDrawing drawing;
        drawing.digits = QString::fromLatin1(c.digits);
        drawing.addOn = QString::fromLatin1(c.addOn);
        drawing.module = c.module;
        drawing.blur = c.blur;
        drawing.noise = c.noise;
        const std::unique_ptr<Surface> surface = throughPng(test::drawEan(drawing), PngKind::Rgb8);
        ASSERT_TRUE(surface);
        // Only the 13 main digits are expected even where an add-on is drawn, so a reading that
        // mixed add-on digits in would fail here.
        EXPECT_EQ(scan(surface.get()), c.digits)
            << c.digits << " " << c.addOn << " module " << c.module << " blur " << c.blur
            << " noise " << c.noise;
    }
}
TEST_F(RecogniserTest, WhatIsNoBarcodeReadsNothing)
{
    test::EanDrawing wrongCheck;
    // The right check digit for 978000000000 is 2, so this label has sound bars and a false sum.
    // The blur matters: a perfectly sharp label would go unread anyway and prove nothing about the
    // check.
    wrongCheck.digits = u"9780000000003"_s;
    wrongCheck.blur = 1;
    const test::GreyImage images[] = {
        test::noiseImage(640, 200, 7),
        test::flatImage(640, 200, 255),
        test::flatImage(10, 10, 255),
        test::drawEan(wrongCheck),
    };
    for (const test::GreyImage& image : images) {
        const std::unique_ptr<Surface> surface = throughPng(image, PngKind::Rgb8);
        ASSERT_TRUE(surface);
        EXPECT_EQ(scan(surface.get()), "");
    }
    char out[14] = {};
    // A missing surface and one without pixels both count as nothing read: the result is 0, the
    // same as for an image with no barcode.
    EXPECT_EQ(BarcodeScan(nullptr, out), 0);
    Surface empty(0, 0, 3);
    EXPECT_EQ(BarcodeScan(&empty, out), 0);
}

TEST_F(RecogniserTest, ShortImagesReadOnlyRowsInside)
{
    // Four rows: every band of ten rows reaches past the image and is passed over.
    test::EanDrawing drawing;
    drawing.digits = u"9780000000002"_s;
    drawing.blur = 1;
    drawing.height = 4;
    const std::unique_ptr<Surface> surface = throughPng(test::drawEan(drawing), PngKind::Rgb8);
    ASSERT_TRUE(surface);
    Barcode barcode;
    EXPECT_FALSE(barcode.GetData(*surface, 0.2f, 10));
    // 0.75 of four rows is row 3, the last one, so a band of a single row still lies inside the
    // image.
    EXPECT_TRUE(barcode.GetData(*surface, 0.75f, 1));
}

TEST_F(RecogniserTest, EveryPngColourTypeDecodes)
{
    test::EanDrawing drawing;
    drawing.digits = u"4006381333931"_s;
    drawing.module = 3;
    drawing.blur = 1;
    const test::GreyImage image = test::drawEan(drawing);
    struct Case {
        PngKind kind;
        // The expected layout after reading: the kinds with alpha or transparency come out with 4
        // bytes a pixel, and the others, grey, palette and 16-bit ones included, are brought to 3.
        int bytesPerPixel;
    };
    const Case cases[] = {
        {PngKind::Rgb8, 3},
        {PngKind::Rgba8, 4},
        {PngKind::Rgb16, 3},
        {PngKind::Grey8, 3},
        {PngKind::Grey16, 3},
        {PngKind::GreyAlpha8, 4},
        {PngKind::GreyTransparent, 4},
        {PngKind::Palette8, 3},
        {PngKind::PaletteTransparent, 4},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Surface> surface = throughPng(image, c.kind);
        // The kind is printed as a number because a failure in the loop would not otherwise tell
        // which case it was.
        ASSERT_TRUE(surface) << static_cast<int>(c.kind);
        EXPECT_EQ(surface->bytesPerPixel(), c.bytesPerPixel) << static_cast<int>(c.kind);
        EXPECT_EQ(surface->width(), image.width);
        EXPECT_EQ(scan(surface.get()), "4006381333931") << static_cast<int>(c.kind);
    }
    // One bit a pixel unpacks to whole bytes.
    const std::unique_ptr<Surface> bits = throughPng(image, PngKind::Grey1);
    ASSERT_TRUE(bits);
    // The first pixel lies in the white margin, so a set bit has to be scaled up to 255. Unpacking
    // without scaling would leave 1, which is nearly black.
    EXPECT_EQ(bits->pixels()[0], 255);
}

TEST_F(RecogniserTest, ACorruptOrMissingPngIsNil)
{
    EXPECT_EQ(Png::Read(nullptr), nullptr);
    test::EanDrawing drawing;
    drawing.digits = u"9780000000002"_s;
    const QString path = folder.filePath(u"cut.png"_s);
    ASSERT_TRUE(test::writePng(path, test::drawEan(drawing), PngKind::Rgb8));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Three ways to fail: a valid start that breaks off halfway, bytes without a PNG signature,
    // and an empty file.
    for (const QByteArray& broken :
         {bytes.left(bytes.size() / 2), QByteArray("not a png at all"), QByteArray()}) {
        const QString brokenPath = folder.filePath(u"broken.png"_s);
        QFile out(brokenPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(broken);
        // Closing flushes Qt's buffer to disk. The file is opened again through stdio just below,
        // which would otherwise see missing bytes.
        out.close();
        FileObject stream(std::fopen(brokenPath.toLocal8Bit().constData(), "rb"));
        EXPECT_EQ(Png::Read(&stream), nullptr);
    }
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    // Appends the highest byte first, as PNG stores its numbers: 13 becomes 00 00 00 0d.
    const auto bigEndian = [&chunk](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((value >> shift) & 0xff));
    };
    // The length counts the data alone, without type or CRC, while the CRC further down covers
    // type and data.
    bigEndian(quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    // The register starts with all bits set and is inverted when written. For each bit, 0u - (crc
    // & 1) is either all ones or zero, so the polynomial is applied only when a one is shifted
    // out, without a branch.
    quint32 crc = 0xffffffff;
    for (const char byte : body) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    chunk += body;
    bigEndian(~crc);
    return chunk;
}

// A file of a few hundred bytes whose header claims an image of gigabytes is refused before
// anything is allocated for it.
TEST_F(RecogniserTest, AHugeDeclaredImageIsNil)
{
    // At three bytes a pixel these claim about 12.9 GB, 768 MB and 6 MB. The last is small in
    // bytes but two million rows high, so a limit on total size alone would let it pass.
    const struct {
        quint32 width;
        quint32 height;
    } cases[] = {{65535, 65535}, {16000, 16000}, {1, 2000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        QByteArray header;
        // Width first, then height, four bytes each: 16000 is 0x3e80 and goes in as 00 00 3e 80.
        // With the five bytes added below, the header has the 13 that IHDR needs.
        for (const quint32 value : {c.width, c.height})
            for (int shift = 24; shift >= 0; shift -= 8)
                header.append(char((value >> shift) & 0xff));
        header += QByteArray::fromHex("0802000000"); // 8-bit RGB, deflate, no interlace
        // The chunks carry correct lengths and CRCs, so the file is not turned away for a bad
        // checksum before its size is looked at. The image data is just 122 bytes.
        const QByteArray png =
            QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) +
            pngChunk("IDAT", QByteArray::fromHex("789c" + QByteArray(240, '0'))) +
            pngChunk("IEND", {});
        const QString path = folder.filePath(u"huge.png"_s);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(png);
        out.close();
        // Read where memory is as short as on a small machine: claiming what the header says
        // would end the reader there, as it ends the program.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
#ifndef __SANITIZE_ADDRESS__ // the sanitizer reserves its own shadow memory beyond any such limit
            // The cast comes before the shift: 4 << 30 does not fit an int, while in rlim_t it
            // gives 4 GiB.
            const rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
            setrlimit(RLIMIT_AS, &limit);
#endif
            FileObject stream(std::fopen(path.toLocal8Bit().constData(), "rb"));
            // _exit leaves at once. Returning from the test body would let the child run on as a
            // second test runner and remove the temporary folder the parent still uses.
            _exit(Png::Read(&stream) == nullptr ? 0 : 1);
        }
        int status = 0;
        // Waiting here also keeps the next pass from rewriting the file while the child reads it.
        waitpid(child, &status, 0);
        // A child ended by a signal fails the first condition, and one that got a surface back
        // exits with 1 and fails the second.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

TEST(RecogniserPartsTest, ChecksumsProfilesSurfacesAndStreams)
{
    // The weights alternate between 1 and 3: 9 + 3 × 7 + 8 = 38, and 2 more make 40, so the last
    // digit must be 2. The refusals below are a wrong digit, a text one short, and a letter among
    // the digits.
    EXPECT_TRUE(Barcode::VerifyChecksum("9780000000002"));
    EXPECT_FALSE(Barcode::VerifyChecksum("9780000000003"));
    EXPECT_FALSE(Barcode::VerifyChecksum("978000000000"));
    EXPECT_FALSE(Barcode::VerifyChecksum("97800000000a2"));

    // A row narrower than 1024 pixels gives a profile filled up to 1024, and a wider one keeps its
    // own length.
    for (const auto& [width, length] : {std::pair{800, 1024}, {1500, 1500}}) {
        Surface surface(width, 20, 4);
        std::memset(surface.pixels(), 255, static_cast<size_t>(surface.Bytes()));
        // Darkens the last pixel of row 10, the row at half the height, so the final value stands
        // out from the white before it. The fill must repeat that value, and a profile padded with
        // white would be caught.
        surface.pixels()[(10 * width + width - 1) * 4] = 0;
        Barcode barcode;
        ASSERT_TRUE(barcode.GetData(surface, 0.5f, 5));
        EXPECT_EQ(barcode.profile.size(), static_cast<size_t>(length));
        EXPECT_EQ(barcode.profile.back(), barcode.profile[static_cast<size_t>(width - 1)]);
    }

    Surface none(0, 5, 3);
    EXPECT_EQ(none.pixels(), nullptr);
    EXPECT_EQ(none.Bytes(), 0);
    // 4 × 4 × 3 = 48 bytes, each holding its own index, so a copied byte tells where it came from.
    Surface source(4, 4, 3);
    for (int i = 0; i < 48; ++i)
        source.pixels()[i] = static_cast<std::uint8_t>(i);
    Surface target(3, 3, 3);
    target.Blit(&source, 1, 1, 2, 2, 10, 10); // clipped to 2 × 2
    // From source pixel (2, 2), byte 30, to target pixel (1, 1). The target has two columns and
    // rows left from there and so does the source, which is why the 10 × 10 request shrinks to 2 ×
    // 2.
    EXPECT_EQ(target.pixels()[(1 * 3 + 1) * 3], source.pixels()[(2 * 4 + 2) * 3]);
    EXPECT_EQ(target.pixels()[(2 * 3 + 2) * 3], source.pixels()[(3 * 4 + 3) * 3]);
    EXPECT_EQ(target.pixels()[0], 0);

    QTemporaryDir folder;
    const QByteArray path = folder.filePath(u"stream"_s).toLocal8Bit();
    {
        FileObject empty(std::fopen(path.constData(), "w+b"));
        FileObject copy(std::tmpfile());
        EXPECT_EQ(copy.Copy(empty), 0u);
        // Past 4 GiB, where a 32-bit seek would have wrapped.
        const std::int64_t far = (std::int64_t{1} << 32) + 17;
        // Seeking beyond the end is allowed and does not make the file grow as long as nothing is
        // written there.
        EXPECT_EQ(empty.Seek64(far, SEEK_SET), far);
        empty.Seek64(0, SEEK_SET);
        // Written in one byte order and read in the other: the file holds 01 02 03 04 06 05, so
        // reading gives 0x04030201 and then 0x0605.
        empty.WriteBE32(0x01020304);
        empty.WriteLE16(0x0506);
        // Besides going back to the start, a seek is what C streams require between writing and
        // reading the same file.
        empty.Seek(0, SEEK_SET);
        EXPECT_EQ(empty.ReadLE32(), 0x04030201u);
        EXPECT_EQ(empty.ReadBE16(), 0x0605);
    }
}

} // namespace
} // namespace cv::scanners
