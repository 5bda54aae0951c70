#pragma once

#include "app/session/DocumentPresenter.h"
#include "support/FreshHome.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace cv::test
{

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
