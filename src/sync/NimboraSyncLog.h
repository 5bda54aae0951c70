#pragma once

#include <QFile>
#include <QString>

namespace cv::sync
{

// The comparison log "nimborasynch.log": emptied when a whole-collection comparison starts and
// given one report per differing item. Writing errors are ignored: the log only explains the
// list the user reviews.
class NimboraSyncLog
{
public:
    static constexpr char kFileName[] = "nimborasynch.log";

    // The log in the application-support folder.
    static QString defaultPath();

    explicit NimboraSyncLog(QString path);

    const QString& path() const { return m_path; }
    // Creates the file anew, empty, and keeps it open for the run's reports.
    void startRun();
    // Appends one report (UTF-8); nothing when the run could not open the file.
    void append(const QString& report);

private:
    QString m_path;
    QFile m_file;
};

} // namespace cv::sync
