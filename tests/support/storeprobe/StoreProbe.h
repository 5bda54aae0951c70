#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace cv::test
{

// Runs the store_probe program (StoreProbeMain.cpp) against a store file: a process of its own,
// so that it sees the file the way another program does, locks included.
class StoreProbe
{
public:
    static constexpr int Acquired = 0;
    static constexpr int Failed = 2;
    static constexpr int Busy = 3;

    struct Answer {
        int exitCode = Failed;
        QString output;
        QString errors;
        // The rows of a query, one list of column texts a row.
        std::vector<QStringList> rows() const;
    };

    // Busy (and "busy") while another process holds a lock on the file, Acquired ("acquired")
    // when nobody does.
    static Answer exclusive(const QString& file);
    // The rows of `sql`, read through a read-write connection that closes at the end.
    static Answer query(const QString& file, const QString& sql);

private:
    static Answer run(const QStringList& arguments);
};

} // namespace cv::test
