#include "support/storefaults/SmallDisk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace cv::test
{

namespace
{

QString fillerPath(const QString& folder)
{
    return folder + QStringLiteral("/filler");
}

// Before main() and so before any thread: the mounts of this process are its own from here on.
// A process that may not do so (not root) keeps the system's, and mounts nothing.
bool enterOwnMountNamespace()
{
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // Nothing mounted here travels back to the system's namespace.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

const bool g_ownMounts = enterOwnMountNamespace();

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!m_folder.isValid()) {
        m_problem = m_folder.errorString();
        return;
    }
    if (!g_ownMounts) {
        m_problem = QStringLiteral("this process may not have mounts of its own (not root?)");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (mount("cvsmalldisk", m_folder.path().toLocal8Bit().constData(), "tmpfs", 0,
              options.constData()) != 0) {
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        umount2(m_folder.path().toLocal8Bit().constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    QFile filler(fillerPath(path()));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // Large pieces first, then smaller ones, down to single bytes: no page of room stays free.
    for (qint64 piece = 1 << 20; piece >= 1; piece /= 2) {
        const QByteArray bytes(piece, 'x');
        while (filler.write(bytes) == piece) {
        }
    }
    return filler.size() > 0;
}

void SmallDisk::makeRoom()
{
    QFile::remove(fillerPath(path()));
}

bool faultsRequired()
{
    return qEnvironmentVariableIsSet("CV_REQUIRE_SERVICES");
}

} // namespace cv::test
