#pragma once

// A folder on a disk that the test fills: a small tmpfs mounted for the test where it may mount
// one, else a write layer of the kernel (the file-size limit) under which every write past the
// first bytes of a file fails. Either way the disk is given back when the object goes.

#include "DocumentTestSupport.h"

#include <QFile>

#include <algorithm>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

namespace cv::test
{

class FullDisk
{
public:
    explicit FullDisk(qint64 bytes)
        : m_folder(freshFolder(QStringLiteral("disk")))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~FullDisk()
    {
        release();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    QString folder() const { return m_folder; }
    bool isMounted() const { return m_mounted; }

    // From now on writes fail for want of room once `roomLeft` more bytes are written.
    void fill(qint64 roomLeft = 0)
    {
        if (m_mounted) {
            QFile filler(m_folder + QStringLiteral("/.filler"));
            if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                const QByteArray block(4096, 'f');
                while (filler.write(block) == block.size()) {
                }
                // The last partial block too, so not one byte is left.
                while (filler.write("f", 1) == 1) {
                }
                filler.resize(std::max<qint64>(0, filler.size() - roomLeft));
            }
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_limit;
        small.rlim_cur = std::max<rlim_t>(kWriteLayerBytes, rlim_t(roomLeft));
        ::setrlimit(RLIMIT_FSIZE, &small);
        m_limited = true;
    }

    // Room again.
    void release()
    {
        if (m_mounted)
            QFile::remove(m_folder + QStringLiteral("/.filler"));
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
            std::signal(SIGXFSZ, m_oldHandler);
            m_limited = false;
        }
    }

private:
    static constexpr rlim_t kWriteLayerBytes = 64;

    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_limit{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace cv::test
