#pragma once

#include <QString>

#include <memory>
#include <zip.h>

namespace cv::zipdetail
{

// Owners of libzip's handles. Closing without writing (zip_discard) is the safe default: an
// archive being written is committed only by an explicit zip_close.
struct ZipDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchivePtr = std::unique_ptr<zip_t, ZipDiscarder>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// A libzip error, owned so that its text can be read after the failing call.
class ZipError
{
public:
    ZipError() { zip_error_init(&m_error); }
    explicit ZipError(int code) { zip_error_init_with_code(&m_error, code); }
    ~ZipError() { zip_error_fini(&m_error); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;

    zip_error_t* get() { return &m_error; }
    int code() const { return zip_error_code_zip(&m_error); }
    QString text() { return QString::fromLocal8Bit(zip_error_strerror(&m_error)); }

private:
    zip_error_t m_error{};
};

} // namespace cv::zipdetail
