// The fake mobile app on its own, to try the export by hand: listens on 127.0.0.1 (a port the
// system picks), announces itself through the avahi daemon as "_pelmora._tcp" and unpacks every
// package it accepts into the folder given.
//
//   fake_mobile_app [--name NAME] [--device ipad] [--type comic] [--folder DIR]

#include "support/mobile/FakeMobileApp.h"

#include "platform/avahi/AvahiServicePublisher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption name(u"name"_s, u"The service name."_s, u"name"_s, u"Fake app"_s);
    const QCommandLineOption device(u"device"_s, u"The TXT device value."_s, u"device"_s,
                                    u"ipad"_s);
    const QCommandLineOption type(u"type"_s, u"The TXT type value."_s, u"type"_s, u"comic"_s);
    const QCommandLineOption folder(u"folder"_s, u"Where packages are unpacked."_s, u"dir"_s,
                                    QDir::tempPath() + u"/fake-mobile-app"_s);
    parser.addOptions({name, device, type, folder});
    parser.process(application);

    cv::test::FakeMobileApp app(cv::test::FakeMobileApp::Script::Normal, parser.value(folder));
    QTextStream out(stdout);
    out << "Listening on 127.0.0.1:" << app.port() << ", unpacking into " << parser.value(folder)
        << Qt::endl;
    cv::platform::AvahiServicePublisher publisher;
    if (publisher.publish(parser.value(name), u"_pelmora._tcp"_s, app.port(),
                          {{u"type"_s, parser.value(type).toUtf8()},
                           {u"device"_s, parser.value(device).toUtf8()}}))
        out << "Announced as \"" << parser.value(name) << "\"" << Qt::endl;
    else
        out << "Not announced: " << publisher.error() << Qt::endl;
    return application.exec();
}
