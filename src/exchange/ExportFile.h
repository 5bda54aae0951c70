#pragma once

#include <QString>

namespace cv::exchange
{

// The file an export replaces, written as a sibling first: the export writes temporaryPath(),
// and only a complete file is renamed over the target. A cancelled or failed export leaves the
// old file byte for byte and no temporary file behind.
class ExportFile
{
public:
    // Reserves a unique temporary name beside `target`; when the folder takes no new file,
    // ok() is false with the reason in errorString().
    explicit ExportFile(QString target);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    QString target() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }

    // Puts the written file in place of the target in one step; false with the reason when the
    // rename fails (the temporary file is removed then).
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    QString m_target;
    QString m_temporary;
    QString m_error;
    bool m_done = false;
};

} // namespace cv::exchange
