#pragma once

#include <QString>
#include <QTemporaryDir>

namespace cv::test
{

// A filesystem of its own (tmpfs) of a few megabytes, mounted on a fresh folder for the life of
// the object: a disk that really fills up, so that SQLite meets "database or disk is full" where a
// user's full disk would make it. The mount lives in a mount namespace of this test process's own,
// entered before main() runs, so nothing outside the process sees it and nothing is left mounted
// when the process ends, however it ends. Mounting needs root (CI runs as root); where it is
// refused, isMounted() is false and problem() says why.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString problem() const { return m_problem; }
    // The folder the filesystem is mounted on.
    QString path() const { return m_folder.path(); }

    // Takes every byte still free with a file of its own: a later write that needs room fails
    // with "No space left on device". False when the file could not be made.
    bool fill();
    // Gives back the room fill() took.
    void makeRoom();

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_problem;
};

// Whether a test that needs a real fault of the system must fail rather than skip when the
// machine cannot make it (CI sets CV_REQUIRE_SERVICES).
bool faultsRequired();

} // namespace cv::test
