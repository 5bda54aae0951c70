#pragma once

#include <QString>

#include <memory>

namespace cv::document
{

// Marks a folder as in use by this process for as long as the object lives: a second copy of the
// program (or a second open in this one) that asks for the same folder is told it is taken. The
// mark is an advisory lock held on the folder itself, so nothing is written into the folder and
// the system lets go of it when the process ends in any way, a kill included.
class PackageLock
{
public:
    // The lock on `folder`; nullptr when another holder has it or the folder cannot be opened.
    static std::unique_ptr<PackageLock> acquire(const QString& folder);
    // Whether someone holds the lock on `folder` now.
    static bool isHeld(const QString& folder);

    ~PackageLock();
    PackageLock(const PackageLock&) = delete;
    PackageLock& operator=(const PackageLock&) = delete;

private:
    explicit PackageLock(int descriptor);

    int m_descriptor;
};

} // namespace cv::document
