// A loopback older-sync service to try the application against by hand:
//   fake_oldersync_server [--port N] [--delay MS]
// then set the older sync address to the address it prints.

#include "support/oldersync/FakeOlderSyncServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // The application object comes first because the parser and the server's sockets both depend
    // on it.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in for the older sync"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption delayOption(
        QStringLiteral("delay"),
        QStringLiteral("Milliseconds to wait before every answer, so progress can be watched."),
        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.addOption(delayOption);
    // Prints the help text or an option error and exits the process itself, so the lines below see
    // only well-formed options.
    parser.process(app);

    bool portOk = false;
    // Parsed wider than a port, so the range test below must come before the cast: 65536 would
    // otherwise wrap to 0 and pick a free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    QTextStream out(stdout);
    if (!portOk || port > 65535) {
        out << "invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    cv::test::FakeOlderSyncServer server;
    // A rule with fault None keeps the normal answer and only delays it; the empty action and
    // count -1 make it match every request. Text that is not a number parses as 0 and adds no
    // rule.
    if (const int delay = parser.value(delayOption).toInt(); delay > 0)
        server.addFault({cv::test::OlderSyncFault::None, {}, {}, delay, -1});
    if (!server.listen(static_cast<quint16>(port))) {
        out << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    // Printed only after listen(), since port 0 becomes a real port there; Qt::endl flushes, so
    // the address shows at once.
    out << "listening on " << server.baseUrl() << Qt::endl;
    // The log names the action and the account, never the password's digest.
    QObject::connect(&server, &cv::test::FakeOlderSyncServer::requestReceived, &app,
                     [&out, &server](const cv::test::OlderSyncRequest& request) {
                         out << request.method << ' ' << request.path << ' ' << request.action
                             << " user=" << request.userName;
                         // The size stays -1 for requests without a file, so an empty upload of 0
                         // bytes is still logged.
                         if (request.fileSize >= 0)
                             out << " file=" << request.fileName << " (" << request.fileSize
                                 << " bytes)";
                         out << " records=" << server.hashes().size() << Qt::endl;
                     });
    return app.exec();
}
