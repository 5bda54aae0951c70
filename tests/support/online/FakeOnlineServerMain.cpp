// A loopback online comic database to try the application against by hand:
//   fake_online_server [--port N] [--fixtures FOLDER]
//   fake_online_server PORT [FOLDER]
// then set the query host to the address it prints.

#include "support/online/FakeOnlineServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#ifndef CV_FAKE_ONLINE_FIXTURES
// Used when the build names no folder. The value must stay a string literal, because
// QStringLiteral wraps it below.
#define CV_FAKE_ONLINE_FIXTURES ""
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in for the online database"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption fixturesOption(
        QStringLiteral("fixtures"), QStringLiteral("Folder of XML fixtures."),
        QStringLiteral("folder"), QStringLiteral(CV_FAKE_ONLINE_FIXTURES));
    const QCommandLineOption delayOption(
        QStringLiteral("delay"),
        QStringLiteral("Milliseconds to wait before every answer, so progress can be watched."),
        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.addOption(fixturesOption);
    parser.addOption(delayOption);
    // The unbalanced brackets belong together: the help text joins both pieces into "[port
    // [folder]]", which shows that a folder can only follow a port.
    parser.addPositionalArgument(QStringLiteral("port"), QStringLiteral("Same as --port."),
                                 QStringLiteral("[port"));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Same as --fixtures."),
                                 QStringLiteral("[folder]]"));
    // Ends the program by itself on --help or an unknown option, so the lines below see only
    // arguments that parsed.
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    // A positional argument wins over its option, and the option's default fills in last: "8080
    // --port 9000" listens on 8080.
    const QString portText = positional.value(0, parser.value(portOption));
    const QString fixtures = positional.value(1, parser.value(fixturesOption));

    bool portOk = false;
    const uint port = portText.toUInt(&portOk);
    QTextStream out(stdout);
    // The range is checked before the cast to quint16, which would otherwise turn 65537 into port
    // 1. Exit code 2 means a bad argument, 1 a port that could not be opened.
    if (!portOk || port > 65535) {
        out << "invalid port: " << portText << Qt::endl;
        return 2;
    }

    cv::test::FakeOnlineServer server(fixtures);
    // Text that is no number reads as 0 and adds no rule. The rule keeps the defaults for path and
    // count, so it delays every request and never runs out.
    if (const int delay = parser.value(delayOption).toInt(); delay > 0)
        server.addFault({cv::test::FakeFault::None, delay});
    if (!server.listen(static_cast<quint16>(port))) {
        out << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    // The address is read after listen(), so that with port 0 it shows the port really taken.
    out << "listening on " << server.baseUrl() << " with fixtures in " << fixtures << Qt::endl;
    QObject::connect(
        &server, &cv::test::FakeOnlineServer::requestReceived, &app,
        [&out](const cv::test::FakeOnlineRequest& request) {
            // The order of the tests matters. A submission also fills the items, so it is
            // recognised first, and a cover request decodes to XML rather than to a list, so its
            // path is tested before the general decoded case.
            out << request.method << ' ' << request.path;
            if (!request.submissionText.isNull())
                out << " submission: [" << request.items.join(QStringLiteral("|")) << ']';
            else if (!request.formParts.isEmpty())
                for (const auto& part : request.formParts)
                    out << ' ' << part.name << '='
                        << (part.fileName.isNull()
                                ? QString::fromUtf8(part.data)
                                : QStringLiteral("<%1 bytes>").arg(part.data.size()));
            else if (request.path.contains(QLatin1String("cover")) && request.decoded())
                out << " xml: " << request.joinedText;
            else if (request.decoded())
                out << " items: [" << request.items.join(QStringLiteral("|")) << ']';
            else if (!request.qValue.isEmpty())
                out << " (q did not decode)";
            out << Qt::endl;
        });
    return app.exec();
}
