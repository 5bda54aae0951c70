#pragma once

#include "model/core/ModelEnvironment.h"

#include <QObject>
#include <QPointer>

#include <atomic>

namespace cv::sync
{

// The document's environment as a worker context sees it: settings, preferences, numbers and
// the clock are asked of the document on the main thread, waiting for the answer; a worker
// records no undo. Once `detach()` was called (the window is going) the answers are empty, so a
// worker never waits for a main thread that waits for it.
class OlderSyncEnvironment final : public model::ModelEnvironment
{
public:
    // `main` is the document's environment; `mainThreadObject` lives on the main thread.
    OlderSyncEnvironment(model::ModelEnvironment& main, QObject* mainThreadObject);

    void detach() { m_detached = true; }

    QString imageFolder() const override { return m_imageFolder; }
    model::UndoSink* undoSink() const override { return nullptr; }
    QDateTime now() const override;
    std::uint32_t random(std::uint32_t bound) override;
    QLocale locale() const override { return m_locale; }
    QVariant userDefault(const QString& key) const override;
    void setPreference(const QString& key, const QVariant& value) override;
    model::NotificationCenter& notificationCenter() const override;
    UserDefinedFieldRegistry* userDefinedFields() const override;
    // The document's own, which takes files from any thread: a comic the download deletes
    // leaves its covers for the backups as a removal's do.
    model::RemovedCoverKeeper* removedCoverKeeper() const override
    {
        return m_main.removedCoverKeeper();
    }

private:
    template <class F>
    void onMainThread(F&& work) const;

    model::ModelEnvironment& m_main;
    QPointer<QObject> m_mainThreadObject;
    const QString m_imageFolder;
    const QLocale m_locale;
    std::atomic<bool> m_detached = false;
};

} // namespace cv::sync
