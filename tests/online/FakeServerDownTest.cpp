// The fake online server the fault journeys stop and start again: while it is down a connection
// is refused at once, as by a real server that is down, and its port stays its own, so that the
// journey's next search finds it there again however many other tests run beside it.

#include "support/online/FakeOnlineServer.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

QAbstractSocket::SocketError connectTo(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (socket.waitForConnected(5000))
        return QAbstractSocket::UnknownSocketError;
    return socket.error();
}

TEST(FakeServerDown, RefusesAtOnceKeepsItsPortAndListensThereAgain)
{
    FakeOnlineServer server;
    ASSERT_TRUE(server.listen());
    const quint16 port = server.port();
    ASSERT_NE(port, 0);

    server.stopListening();
    EXPECT_EQ(connectTo(port), QAbstractSocket::ConnectionRefusedError);
    // Nothing else is given the port meanwhile: a client connecting there from it would be
    // connected to itself, and the server could not listen there again.
    QTcpSocket client;
    EXPECT_FALSE(client.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress));

    ASSERT_TRUE(server.resumeListening());
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(connectTo(port), QAbstractSocket::UnknownSocketError) << "connected";
}

} // namespace
} // namespace cv::test
