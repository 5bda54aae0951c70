#pragma once

#include <QString>

namespace cv::document
{

// Checks whether the online database's web host can be reached; the online client supplies it.
class ConnectionTester
{
public:
    static constexpr char kConnectionOK[] = "Connection OK";

    virtual ~ConnectionTester() = default;

    // kConnectionOK when the host is reachable, else a text for the user, shown as it is.
    virtual QString testConnectionResult() = 0;
};

} // namespace cv::document
