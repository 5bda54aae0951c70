#pragma once

#include <QString>

#include <stdexcept>

namespace cv::model
{

// Why a store could not be opened. The file is left exactly as it was.
class StoreError : public std::runtime_error
{
public:
    enum class Kind {
        Missing,      // no file where one was expected
        NotADatabase, // not an SQLite file, or not one of ours
        Truncated,    // shorter than its own header says
        NewerVersion, // written by a newer version of the program
        Damaged,      // fails the integrity check
        ReadOnly,     // this user cannot save to the file or its folder
        Failed,       // any other failure (permissions, disk full, migration error)
    };

    StoreError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
    {
    }

    Kind kind() const noexcept { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

} // namespace cv::model
