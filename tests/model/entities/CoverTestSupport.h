#pragma once

// Real files for the cover tests: a private folder inside the test home (so "~" paths reach it),
// image bytes, and a readable form of texts in failure messages.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <ostream>

// Declared before GoogleTest is included, so its printers find it.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

#include <gtest/gtest.h>

namespace cv::test
{

inline QByteArray imageBytes(int width, int height, const char* format = "PNG",
                             Qt::GlobalColor color = Qt::blue)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder inside the home folder, removed with the fixture. `tilde(x)` names x as "~/…".
class HomeFolder
{
public:
    HomeFolder()
        : m_dir(QDir::homePath() + QStringLiteral("/covers-XXXXXX"))
    {
    }
    QString path(const QString& relative = {}) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }
    QString tilde(const QString& relative) const
    {
        return QStringLiteral("~/") + QDir::home().relativeFilePath(path(relative));
    }
    void mkdir(const QString& relative) const { QDir(m_dir.path()).mkpath(relative); }

private:
    QTemporaryDir m_dir;
};

} // namespace cv::test
