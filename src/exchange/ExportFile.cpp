#include "exchange/ExportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cv::exchange
{

ExportFile::ExportFile(QString target)
    : m_target(std::move(target))
{
    const QFileInfo info(m_target);
    if (info.isDir()) {
        m_error = QStringLiteral("\"%1\" is a folder.").arg(m_target);
        m_done = true;
        return;
    }
    QTemporaryFile reserve(m_target + QStringLiteral(".XXXXXX.tmp"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        m_error = reserve.errorString();
        m_done = true;
        return;
    }
    m_temporary = reserve.fileName();
}

ExportFile::~ExportFile()
{
    discard();
}

bool ExportFile::commit()
{
    if (m_done)
        return false;
    // A temporary file is private to its owner; the export is an ordinary file like any other.
    QFile::setPermissions(m_temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // rename(2) replaces the target in one step, so readers see the old file or the new one.
    if (std::rename(QFile::encodeName(m_temporary).constData(),
                    QFile::encodeName(m_target).constData()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return false;
    }
    m_done = true;
    return true;
}

void ExportFile::discard()
{
    if (m_done)
        return;
    QFile::remove(m_temporary);
    m_done = true;
}

} // namespace cv::exchange
