#pragma once

#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "foundation/UrlOpener.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/NotificationCenter.h"
#include "online/CBSearchResult.h"
#include "online/OnlineSettings.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/online/FakeOnlineServer.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace cv
{
class CBAddTarget;
class DocumentAddTarget;
class OnlineEnvironment;
namespace document
{
class OnlineItemAdder;
}
namespace model
{
class Context;
class Store;
} // namespace model
} // namespace cv

namespace cv::bench
{

// Gives every question the same button and counts them.
class CountingAlerts : public Alerts
{
public:
    explicit CountingAlerts(int reply)
        : m_reply(reply)
    {
    }
    int ask(const AlertQuestion&) override
    {
        ++shown;
        return m_reply;
    }
    int shown = 0;

private:
    int m_reply;
};

// What the barcode benchmarks stand on: per code an exact series reply naming its one issue and
// the details (front and back covers), served by the loopback fake on a thread of its
// own, so that the main thread's CPU time is the time spent in our code; the online services
// with both covers downloaded; and a fresh package whose main context adds what is handed over.
class BarcodeBench
{
public:
    struct Series {
        QString id;
        QString title;
    };
    // The series the code at an index belongs to.
    using SeriesOfCode = std::function<Series(int index)>;

    // `count` codes, each an issue of the series `seriesOfCode` names; every question the add
    // raises gets `alertReply`.
    BarcodeBench(int count, const SeriesOfCode& seriesOfCode, int alertReply);
    ~BarcodeBench();
    BarcodeBench(const BarcodeBench&) = delete;
    BarcodeBench& operator=(const BarcodeBench&) = delete;

    // False when the fixtures could not be written, the fake does not listen or the package
    // could not be made.
    bool ready() const { return m_target != nullptr; }
    // The benchmark's code count: its first argument, 200 without one.
    static int countOf(int argc, char** argv);

    // The codes, "7619413" and the index in ten digits.
    const QStringList& codes() const { return m_codes; }

    const SearchResultServices& services() const { return *m_services; }
    document::UserDefaults& defaults() { return m_defaults; }
    CountingAlerts& alerts() { return m_alerts; }
    CBAddTarget& target();
    // A setting the model reads while adding.
    void setModelDefault(const QString& key, const QVariant& value);
    // A folder of its own inside the benchmark's temporary folder, made when missing.
    QString folder(const QString& name) const;
    // Files left in the package's image folder and in the downloads folder.
    qsizetype coverFiles() const;
    qsizetype temporaryFilesLeft() const;
    // The requests the fake has answered so far, read on its thread.
    QList<test::FakeOnlineRequest> requests() const;

private:
    // The open document's side of the model, as plain values.
    class BenchModelEnvironment : public model::ModelEnvironment
    {
    public:
        QString imageFolder() const override { return images; }
        model::UndoSink* undoSink() const override { return nullptr; }
        QDateTime now() const override { return QDateTime::currentDateTime(); }
        std::uint32_t random(std::uint32_t bound) override
        {
            return bound ? ++m_counter % bound : 0;
        }
        QLocale locale() const override { return QLocale::c(); }
        QVariant userDefault(const QString& key) const override { return defaults.value(key); }
        void setPreference(const QString& key, const QVariant& value) override
        {
            defaults.insert(key, value);
        }
        model::NotificationCenter& notificationCenter() const override { return notifications; }

        QString images;
        QHash<QString, QVariant> defaults;
        mutable model::NotificationCenter notifications;

    private:
        std::uint32_t m_counter = 0;
    };
    class NoBrowser : public UrlOpener
    {
    public:
        bool openUrl(const QUrl&) override { return false; }
    };

    bool startServer(const SeriesOfCode& seriesOfCode);
    void openPackage();

    QStringList m_codes;
    QTemporaryDir m_folder;
    QThread m_serverThread;
    test::FakeOnlineServer* m_server = nullptr;
    CBComicApplicationDelegate m_metadata;
    QNetworkAccessManager m_network;
    FixedOnlineSettings m_settings;
    CountingAlerts m_alerts;
    NoBrowser m_browser;
    std::unique_ptr<OnlineEnvironment> m_environment;
    document::UserDefaults m_defaults{QString()};
    std::unique_ptr<SearchResultServices> m_services;
    document::DatabasePackage m_package;
    document::DocumentPreferences m_preferences;
    std::unique_ptr<model::Store> m_store;
    BenchModelEnvironment m_modelEnvironment;
    std::unique_ptr<model::Context> m_context;
    std::unique_ptr<document::OnlineItemAdder> m_adder;
    std::unique_ptr<DocumentAddTarget> m_target;
};

} // namespace cv::bench
