#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace cv::test
{

// Gives one test a home of its own with empty XDG folders, as on a first launch, and puts the
// shared test home back afterwards.
class FreshHome
{
public:
    FreshHome()
        : m_saved{qgetenv("HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CONFIG_HOME")}
    {
        const QString home = m_dir.path();
        for (const char* sub : {"data", "config", "Desktop"})
            QDir(home).mkpath(QString::fromLatin1(sub));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    }
    ~FreshHome()
    {
        qputenv("HOME", m_saved[0]);
        qputenv("XDG_DATA_HOME", m_saved[1]);
        qputenv("XDG_CONFIG_HOME", m_saved[2]);
    }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[3];
};

} // namespace cv::test
