#pragma once

#include <stdexcept>
#include <string>

namespace cv::model
{

// A failed SQLite call. Carries the primary result code so callers can tell a busy or corrupt
// database from a programming error without parsing the message.
class SqliteError : public std::runtime_error
{
public:
    SqliteError(int code, const std::string& message)
        : std::runtime_error(message)
        , m_code(code)
    {
    }

    int code() const noexcept { return m_code; }
    int primaryCode() const noexcept { return m_code & 0xff; }

private:
    int m_code;
};

} // namespace cv::model
