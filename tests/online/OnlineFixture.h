/*
 * Gives online tests a fresh server, settings and environment per test, since gtest builds a new
 * fixture object for each one. SetUp starts the server first, because its base URL becomes the
 * query host, and then fills in the settings that commonItems() repeats as expected query items.
 * run() drives a search through the event loop to its end notice, after which a test can read the
 * server's request log.
 */
#pragma once

#include "online/CBSearch.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "online/OnlineTexts.h"
#include "support/online/FakeOnlineServer.h"
#include "support/online/RecordingAlerts.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace cv::test
{

// A fake online database on 127.0.0.1 with the shipped fixtures, and an environment whose query
// host points at it, with recorded alerts, a fixed clock and a private temporary folder.
class OnlineFixture : public ::testing::Test
{
protected:
    static QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); }

    OnlineFixture()
        : server(QStringLiteral(CV_FAKE_ONLINE_FIXTURES))
        , environment(network, settings, alerts, opener)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(temporaryDir.isValid());
        settings.queryHostValue = server.baseUrl();
        settings.makerSiteValue = QStringLiteral("http://maker.example.org");
        settings.accountValue = {QStringLiteral("reader@example.org"), QStringLiteral("t0ken+/="),
                                 true};
        settings.applicationVersionValue = QStringLiteral("4.2.17");
        environment.setClock([] { return fixedNow(); });
        environment.setTemporaryFolder(temporaryDir.path());
    }

    void setTimeoutMs(int milliseconds)
    {
        // Changes a copy of the current limits, so the limits other than the timeout keep their
        // values.
        TransportLimits limits = environment.limits();
        limits.timeout = std::chrono::milliseconds(milliseconds);
        environment.setLimits(limits);
    }

    // Starts the query and waits for its end notice; the result code, or -1 when none came.
    static int run(CBSearch& search, int waitMs = 10000)
    {
        // The spy is attached before the start, so even an early end notice is caught.
        QSignalSpy finished(&search, &CBSearch::searchDidFinish);
        search.startSearching();
        if (!finished.wait(waitMs))
            return -1;
        return finished.first().at(1).toInt();
    }

    static QStringList commonItems()
    {
        // Account and version repeat the values from SetUp: "4.2.17" travels as the three items 4,
        // 2 and 17.
        return {QStringLiteral("130"),      QStringLiteral("reader@example.org"),
                QStringLiteral("t0ken+/="), QStringLiteral("1"),
                QStringLiteral("4"),        QStringLiteral("2"),
                QStringLiteral("17"),       QStringLiteral("M")};
    }

    QStringList filesInTemporaryFolder() const
    {
        return QDir(temporaryDir.path()).entryList(QDir::Files | QDir::Hidden);
    }

    // The environment is declared after the members passed to its constructor, so they exist
    // before it and are destroyed after it.
    FakeOnlineServer server;
    QNetworkAccessManager network;
    FixedOnlineSettings settings;
    RecordingAlerts alerts;
    RecordingUrlOpener opener;
    OnlineEnvironment environment;
    QTemporaryDir temporaryDir;
};

} // namespace cv::test
