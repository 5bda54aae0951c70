#pragma once

#include "app/session/DocumentPresenter.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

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

// With CV_SHOT_DIR set (under a real display, e.g. xvfb-run), captures the screen there as `name`
// once what is shown has been painted; does nothing otherwise.
inline void shootScreen(const QString& name)
{
    const QString folder = qEnvironmentVariable("CV_SHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(600);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), folder + u'/' + name});
}

// Notes what an opening database asks of its windows.
class RecordingPresenter final : public app::DocumentPresenter
{
public:
    void showLoadingPanel(bool migrating) override
    {
        calls.append(migrating ? QStringLiteral("loading:migrating") : QStringLiteral("loading"));
    }
    void hideLoadingPanel() override { calls.append(QStringLiteral("hide")); }
    void showDocumentWindow(const QString& packagePath) override
    {
        calls.append(QStringLiteral("window:") + QFileInfo(packagePath).fileName());
    }
    void terminateWindow() override { calls.append(QStringLiteral("terminate")); }
    void closeDocumentWindow() override { calls.append(QStringLiteral("close")); }
    QString openWindowOfDocument() const override { return openWindow; }

    QStringList calls;
    // The title of the database's window that a test has open over it.
    QString openWindow;
};

} // namespace cv::test
