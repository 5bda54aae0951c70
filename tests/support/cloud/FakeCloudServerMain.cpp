// The fake cloud sync service on its own, to try the application against by hand:
//   fake_cloud_server [port] [user] [password] [records]
// prints the sync address to put into the preferences and serves until stopped; `records` comics
// of another client are there from the start (a database never synced then meets a cloud that
// holds comics).

#include "support/cloud/FakeCloudServer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    cv::test::FakeCloudServer server;
    if (args.size() > 3)
        server.setAccount(args.at(2), args.at(3), QStringLiteral("1001"));
    const int records = args.size() > 4 ? args.at(4).toInt() : 0;
    for (int i = 1; i <= records; ++i) {
        const QString hash = QStringLiteral("SAMPLE-%1").arg(i);
        server.addRecord(hash, QStringLiteral("<comic><hash>%1</hash><mainsection><title>Sample "
                                              "%2</title></mainsection></comic>")
                                   .arg(hash)
                                   .arg(i));
    }
    if (!server.listen(args.size() > 1 ? quint16(args.at(1).toUInt()) : 0)) {
        QTextStream(stderr) << "cannot listen\n";
        return 1;
    }
    QTextStream(stdout) << server.syncUrl() << Qt::endl;
    return app.exec();
}
