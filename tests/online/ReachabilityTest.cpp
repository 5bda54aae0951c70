// The connection test: a TCP connection to the maker's host, against a listener of our own on
// 127.0.0.1 and a port that nobody listens on.

#include "online/Reachability.h"
#include "support/http/ReservedPort.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

TEST(Reachability, ConnectsToTheSiteHostAndPort)
{
    QTcpServer listener;
    // No port is given, so the system picks a free one. The listener need not accept anything: the
    // system completes the TCP connection for a listening socket by itself.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QString open = QStringLiteral("http://127.0.0.1:%1/some/page").arg(listener.serverPort());
    const ReservedPort nobodyListens;
    const QString closed = QStringLiteral("https://127.0.0.1:%1").arg(nobodyListens.port());

    using Outcome = Reachability::Outcome;
    // A site that names no host to connect to gives TestFailed, which is kept apart from a host
    // that does not answer. "maker.example.org" belongs here because, without a scheme, QUrl reads
    // it as a path and finds no host. The page path in the first address plays no part in the
    // connection.
    const struct {
        QString site;
        Outcome outcome;
    } cases[] = {
        {open, Outcome::Reachable},
        {closed, Outcome::NotReachable},
        {QString(), Outcome::TestFailed},
        {QStringLiteral("file:///etc/passwd"), Outcome::TestFailed},
        {QStringLiteral("maker.example.org"), Outcome::TestFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site.toStdString());
        Reachability check;
        QSignalSpy finished(&check, &Reachability::finished);
        check.start(c.site);
        // Never reported from inside start(), so a caller may connect after starting.
        EXPECT_EQ(finished.count(), 0);
        EXPECT_TRUE(check.isRunning());
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.first().at(0).value<Outcome>(), c.outcome);
        EXPECT_FALSE(check.isRunning());
        // Waits a little longer and expects nothing, since a check must report its outcome exactly
        // once.
        EXPECT_FALSE(finished.wait(50)) << "reported twice";
    }
}

TEST(Reachability, RestartAbandonsTheCheckBefore)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    Reachability check;
    QSignalSpy finished(&check, &Reachability::finished);
    // On its own, the empty site would report TestFailed. The report is not sent from inside
    // start(), so the second start can still cancel it; otherwise the spy would hold two outcomes,
    // or the wrong one first.
    check.start(QString());
    check.start(QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort()));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.wait(50));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().at(0).value<Reachability::Outcome>(),
              Reachability::Outcome::Reachable);
}

// The tester returns its text directly, so no spy is needed here. The three sites lead to
// Reachable, NotReachable and TestFailed in turn, one text for each outcome.
TEST(Reachability, TesterAnswersTheTextsTheUserIsShown)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    EXPECT_EQ(TcpConnectionTester(QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort()))
                  .testConnectionResult(),
              QStringLiteral("Connection OK"));
    const ReservedPort nobodyListens;
    EXPECT_EQ(TcpConnectionTester(QStringLiteral("http://127.0.0.1:%1").arg(nobodyListens.port()))
                  .testConnectionResult(),
              QStringLiteral("Could not connect. Check your firewall settings and allow the "
                             "Comic Vardex application to connect."));
    EXPECT_EQ(TcpConnectionTester(QString()).testConnectionResult(),
              QStringLiteral("Testing connection failed"));
}

} // namespace
} // namespace cv::test
