#include "editing/widgets/CBCalendarPopupController.h"
#include "editing/widgets/CBCheckboxTablePopupController.h"
#include "editing/widgets/CBImagePopupController.h"
#include "editing/widgets/CBStepperPopupController.h"

#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace cv
{
namespace
{

QPushButton* popupButton(QWidget* popup, QDialogButtonBox::StandardButton which)
{
    auto* box = popup->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

void showPopup(QWidget* popup)
{
    popup->show();
    QApplication::processEvents();
}

TEST(CalendarPopupTest, ClearAnswersOneWithNoDate)
{
    CBCalendarPopupController popup;
    popup.setClearHidden(false);
    popup.setDate(QDate(2001, 5, 17));
    showPopup(&popup);
    ASSERT_TRUE(popup.clearButton()->isVisible());
    QTest::mouseClick(popup.clearButton(), Qt::LeftButton);
    EXPECT_EQ(popup.returnCode(), 1);
    EXPECT_EQ(popup.date(), std::nullopt);
    EXPECT_FALSE(popup.isVisible());
}

TEST(CalendarPopupTest, OkAnswersThePickedDateAndCancelChangesNothing)
{
    for (const bool commit : {true, false}) {
        CBCalendarPopupController popup;
        popup.setDate(QDate(2001, 5, 17));
        showPopup(&popup);
        EXPECT_FALSE(popup.clearButton()->isVisible()) << "hidden unless asked for";
        popup.calendar()->setSelectedDate(QDate(2001, 5, 20));
        QTest::mouseClick(
            popupButton(&popup, commit ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
            Qt::LeftButton);
        EXPECT_EQ(popup.returnCode(), commit ? 1 : 0);
        EXPECT_EQ(popup.date(), commit ? QDate(2001, 5, 20) : QDate(2001, 5, 17));
    }
}

TEST(CalendarPopupTest, EscapeAndTabChangeNothing)
{
    CBCalendarPopupController popup;
    popup.setDate(QDate(2001, 5, 17));
    QSignalSpy finished(&popup, &QDialog::finished);
    showPopup(&popup);
    popup.calendar()->setSelectedDate(QDate(2001, 5, 20));
    QTest::keyClick(&popup, Qt::Key_Tab);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(finished.isEmpty());
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.returnCode(), 0);
    EXPECT_EQ(popup.date(), QDate(2001, 5, 17));
}

TEST(CalendarPopupTest, AYearAloneOpensOnTheFirstOfJanuary)
{
    CBCalendarPopupController popup;
    popup.setDateText("1987");
    EXPECT_EQ(popup.calendar()->selectedDate(), QDate(1987, 1, 1));
    popup.setDateText("no date");
    EXPECT_EQ(popup.calendar()->selectedDate(), QDate::currentDate());
    EXPECT_EQ(popup.date(), std::nullopt);
}

TEST(StepperPopupTest, OkAnswersTheFieldsTextAndCancelKeepsTheValue)
{
    for (const bool commit : {true, false}) {
        CBStepperPopupController popup;
        popup.setValue(5);
        showPopup(&popup);
        popup.textField()->setFocus();
        popup.textField()->selectAll();
        QTest::keyClicks(popup.textField(), "7");
        QTest::mouseClick(
            popupButton(&popup, commit ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
            Qt::LeftButton);
        EXPECT_EQ(popup.returnCode(), commit ? 1 : 0);
        EXPECT_EQ(popup.value(), commit ? 7 : 5);
    }
}

TEST(CheckboxTablePopupTest, OkAnswersTheTicksAndCancelGivesBackTheOriginal)
{
    const QMap<QString, bool> given{{"Action", true}, {"Horror", false}};
    for (const bool commit : {true, false}) {
        CBCheckboxTablePopupController popup;
        popup.setDataSource(given);
        showPopup(&popup);
        ASSERT_EQ(popup.list()->count(), 2);
        QListWidgetItem* horror = popup.list()->item(1);
        EXPECT_EQ(horror->text(), "Horror");
        horror->setCheckState(Qt::Checked);
        QTest::mouseClick(
            popupButton(&popup, commit ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
            Qt::LeftButton);
        EXPECT_EQ(popup.returnCode(), commit ? 1 : 0);
        EXPECT_EQ(popup.dataSource().value("Horror"), commit);
        EXPECT_TRUE(popup.dataSource().value("Action"));
    }
}

TEST(ValuePopupTest, AModalRunAnswersTheButtonPressed)
{
    CBStepperPopupController popup;
    popup.setValue(3);
    QTimer::singleShot(0, &popup, [&] {
        QTest::mouseClick(popupButton(&popup, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(popup.showModal(), CBWindowController::kCommitted);
    EXPECT_EQ(popup.returnCode(), 1);
    EXPECT_EQ(popup.value(), 3);
}

TEST(ValuePopupTest, OpensBelowItsControl)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto* field = new QWidget(&window);
    field->setGeometry(10, 10, 100, 20);
    window.show();
    QApplication::processEvents();
    CBStepperPopupController popup;
    popup.placeBelow(field);
    const QPoint fieldBottomLeft = field->mapToGlobal(QPoint(0, field->height()));
    EXPECT_EQ(popup.geometry().topLeft(), fieldBottomLeft);
}

// A web server on 127.0.0.1 that answers every request with what the test says, or not at all.
class ImageServer
{
public:
    using Responder = std::function<QByteArray()>; // an empty answer: never reply

    explicit ImageServer(Responder responder, const QSslConfiguration* tls = nullptr)
        : m_responder(std::move(responder))
    {
        if (tls) {
            auto* server = new QSslServer;
            server->setSslConfiguration(*tls);
            m_server.reset(server);
            m_scheme = QStringLiteral("https");
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        m_server->listen(QHostAddress::LocalHost, 0);
        // Emitted for plain and encrypted connections alike once they can be taken.
        QObject::connect(
            m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
                while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     [this] { ++closed; });
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                        if (!socket->readAll().contains("\r\n\r\n"))
                            return;
                        ++requests;
                        const QByteArray reply = m_responder();
                        if (!reply.isEmpty())
                            socket->write(reply);
                    });
                }
            });
    }

    QString url(const QString& path = "/cover.png") const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(m_scheme)
            .arg(m_server->serverPort())
            .arg(path);
    }
    int requests = 0;
    int closed = 0; // connections the client has closed

private:
    std::unique_ptr<QTcpServer> m_server;
    QString m_scheme = QStringLiteral("http");
    Responder m_responder;
};

QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray httpReply(const QByteArray& type, const QByteArray& body, qint64 length = -1)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(length < 0 ? body.size() : length) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Shows source in a fresh popup and answers whether the picture arrived.
bool loads(CBImagePopupController& popup, const QString& source)
{
    QSignalSpy finished(&popup, &CBImagePopupController::imageFinished);
    popup.showImage(source);
    if (finished.isEmpty() && !finished.wait(20000))
        return false;
    return finished.first().first().toBool();
}

TEST(ImagePopupTest, ASmallLocalImageShowsAtItsPixelSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("my cover.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes({120, 80}));
    file.close();

    CBImagePopupController popup;
    ASSERT_TRUE(loads(popup, path));
    EXPECT_EQ(popup.imageSize(), QSize(120, 80));
    QString address = "file://" + path;
    address.replace(" ", "%20");
    ASSERT_TRUE(loads(popup, address));
    EXPECT_EQ(popup.image().size(), QSize(120, 80));
}

TEST(ImagePopupTest, AWebImageLoadsInTheBackgroundAndFitsTheScreen)
{
    const QSize visible = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize tall(200, visible.height() * 2);
    ImageServer server([&] { return httpReply("image/png", pngBytes(tall)); });
    CBImagePopupController popup;
    popup.showImage(server.url());
    EXPECT_TRUE(popup.isLoading()) << "the window is not blocked while the image comes";
    QSignalSpy finished(&popup, &CBImagePopupController::imageFinished);
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(popup.imageSize(), QSize(100, visible.height()));
}

// A certificate for 127.0.0.1, valid from 2000 to 2100, and its key. They are fixed rather than
// made by a child process: starting one from a process that already runs threads is not safe, and
// the thread-checked build stops the test program at its next thread when it happens.
constexpr char kTestKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgy6HoatgAifRW2T5f
f9MpRo6TH9S9EV4xPBiaqyG5a+ChRANCAASmIqHGmwjoRYn7qjevh3Rbn6Xvhk0/
Lr+wul/HbEG2B0QveTe9zIJ9rg3yYtFzvTpFVboiJg81bbVy5/cnWiNP
-----END PRIVATE KEY-----
)";
constexpr char kTestCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBXDCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABKYiocabCOhFifuq
N6+HdFufpe+GTT8uv7C6X8dsQbYHRC95N73Mgn2uDfJi0XO9OkVVuiImDzVttXLn
9ydaI0+jQzBBMA8GA1UdEQQIMAaHBH8AAAEwDwYDVR0TAQH/BAUwAwEB/zAdBgNV
HQ4EFgQU/Vih7t379314Wi2isu0JqbR7PwUwCgYIKoZIzj0EAwIDSAAwRQIgfy+U
5DA+T2E9SXLawERhbMHBQN1L17+Ko480rtB2MwsCIQDrjMbjxxSa67RcrgVP2sl/
YMmJYA1d+Ca3KtMLXMyNsg==
-----END CERTIFICATE-----
)";

// The certificate above, trusted by this process while the guard lives.
class TrustedTestCertificate
{
public:
    TrustedTestCertificate()
        : m_saved(QSslConfiguration::defaultConfiguration())
    {
        const QSslCertificate certificate(QByteArray(kTestCertificate), QSsl::Pem);
        const QSslKey key(QByteArray(kTestKey), QSsl::Ec, QSsl::Pem);
        if (certificate.isNull() || key.isNull())
            return;
        m_server = QSslConfiguration::defaultConfiguration();
        m_server.setLocalCertificate(certificate);
        m_server.setPrivateKey(key);
        QSslConfiguration client = m_saved;
        client.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(client);
        m_ready = true;
    }
    ~TrustedTestCertificate() { QSslConfiguration::setDefaultConfiguration(m_saved); }

    bool ready() const { return m_ready; }
    const QSslConfiguration& serverConfiguration() const { return m_server; }

private:
    QSslConfiguration m_saved;
    QSslConfiguration m_server;
    bool m_ready = false;
};

TEST(ImagePopupTest, AnHttpsImageLoads)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    TrustedTestCertificate certificate;
    ASSERT_TRUE(certificate.ready());
    ImageServer server(
        [] {
            return httpReply("image/png", pngBytes({64, 48}));
        },
        &certificate.serverConfiguration());
    ASSERT_TRUE(server.url().startsWith("https://"));
    CBImagePopupController popup;
    EXPECT_TRUE(loads(popup, server.url()));
    EXPECT_EQ(popup.imageSize(), QSize(64, 48));
    EXPECT_EQ(server.requests, 1);
}

TEST(ImagePopupTest, WhatCannotBeShownGivesThePlaceholder)
{
    struct Case {
        const char* name;
        ImageServer::Responder responder;
    };
    const Case cases[] = {
        {"not an image", [] { return httpReply("text/html", "<html>no</html>"); }},
        {"missing",
         [] { return QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"); }},
        {"oversized", [] { return httpReply("image/png", QByteArray(4096, 'x')); }},
        {"slow", [] { return QByteArray(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageServer server(c.responder);
        // Only the slow server waits for the time-out; the others are answered, however slowly
        // the process runs, long before theirs.
        const bool slow = QByteArray(c.name) == "slow";
        CBImagePopupController popup;
        popup.setTimeout(slow ? 300ms : 20000ms);
        popup.setMaxBytes(1024);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(loads(popup, server.url()));
        if (slow)
            EXPECT_GE(clock.elapsed(), 250) << "given up by the time-out, not before";
        else
            EXPECT_LT(clock.elapsed(), 19000) << "decided by the reply, not the time-out";
        EXPECT_TRUE(popup.image().isNull());
        EXPECT_EQ(server.requests, 1);
    }
}

TEST(ImagePopupTest, ALaterImageReplacesOneStillLoading)
{
    ImageServer slow([] { return QByteArray(); });
    QTemporaryDir dir;
    const QString path = dir.filePath("local.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes({30, 20}));
    file.close();

    CBImagePopupController popup;
    popup.setTimeout(200ms);
    QSignalSpy finished(&popup, &CBImagePopupController::imageFinished);
    popup.showImage(slow.url());
    QTRY_COMPARE(slow.requests, 1);
    popup.showImage(path);
    // The abandoned download is dropped at once, not left to its time-out: once its connection is
    // gone nothing of it can come, and a download that timed out instead would have reported
    // before the server saw the connection close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.closed == 1; }, 10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(finished.size(), 1) << "the abandoned download reports nothing";
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(popup.image().size(), QSize(30, 20));
}

TEST(ImagePopupTest, OtherKindsOfAddressAreRefusedWithoutAsking)
{
    ImageServer server([] { return httpReply("image/png", pngBytes({10, 10})); });
    CBImagePopupController popup;
    QString ftp = server.url();
    ftp.replace("http://", "ftp://");
    EXPECT_FALSE(loads(popup, ftp));
    EXPECT_FALSE(loads(popup, "/dev/zero"));
    EXPECT_EQ(server.requests, 0);
    QSignalSpy finished(&popup, &CBImagePopupController::imageFinished);
    popup.showImage(QString());
    EXPECT_TRUE(finished.isEmpty()) << "an empty address does nothing";
}

} // namespace
} // namespace cv
