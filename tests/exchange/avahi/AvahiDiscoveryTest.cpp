// The mobile app's announcement through the real avahi daemon on loopback: the fake app is
// published as "_pelmora._tcp" with its TXT record, found, resolved to 127.0.0.1 and sent a
// package. Skips without the daemon (CV_AVAHI) unless CV_REQUIRE_SERVICES=1.

#include "document/DocumentHarness.h"
#include "support/mobile/FakeMobileApp.h"

#include "document/DocumentSchema.h"
#include "exchange/CBMobileExport.h"
#include "exchange/CBServiceBrowser.h"
#include "model/store/Context.h"
#include "platform/avahi/AvahiServiceDiscovery.h"
#include "platform/avahi/AvahiServicePublisher.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>

using namespace cv;
using namespace cv::exchange;
using namespace Qt::StringLiterals;

namespace
{

struct NoCancel : CBMobileDeviceUploadDelegate {
    bool shouldCancel() const override { return false; }
    void setProgress(float, const QString&) override {}
};

} // namespace

TEST(AvahiDiscoveryTest, ThePublishedAppIsFoundResolvedToLoopbackAndReceivesThePackage)
{
    if (qEnvironmentVariable("CV_AVAHI") != "1"_L1) {
        if (qEnvironmentVariable("CV_REQUIRE_SERVICES") == "1"_L1)
            FAIL() << "CV_AVAHI is not set: scripts/services/avahi.sh did not start the daemon";
        GTEST_SKIP() << "no avahi daemon (CV_AVAHI unset)";
    }
    test::FakeMobileApp app(test::FakeMobileApp::Script::Normal, test::freshFolder(u"rx"_s));
    const QString name = u"Vardex test "_s + QUuid::createUuid().toString(QUuid::Id128).left(8);
    platform::AvahiServicePublisher publisher;
    ASSERT_TRUE(publisher.publish(name, u"_pelmora._tcp"_s, app.port(),
                                  {{u"type"_s, "comic"}, {u"device"_s, "ipad"}}))
        << publisher.error().toStdString();

    platform::AvahiServiceDiscovery discovery;
    CBServiceBrowser browser(discovery);
    QString browseError;
    QObject::connect(&discovery, &ServiceDiscovery::browseFailed,
                     [&](const QString& error) { browseError = error; });
    browser.start();
    ASSERT_TRUE(browser.isStarted()) << browseError.toStdString();
    std::shared_ptr<CBMobileDevice> device;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& found : browser.services())
                if (found->name() == name && found->isResolved() && found->txtRecord())
                    device = found;
            return device != nullptr;
        },
        15000))
        << "the published service was not found and resolved";
    EXPECT_EQ(device->address(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(device->port(), app.port());
    EXPECT_TRUE(device->isValid(u"comic"_s));
    EXPECT_TRUE(device->displayName().startsWith(name + u" on iPad: "_s))
        << device->displayName().toStdString();
    EXPECT_EQ(device->imageResolution(), 0);

    test::DocumentHarness harness;
    CBComicApplicationDelegate metadata;
    metadata.init();
    auto document = harness.open(harness.makePackage({u"Sent over the network"_s}));
    ASSERT_TRUE(document);
    MobileExportSources sources;
    sources.store = document->store();
    sources.mapping = &document::documentSchemaMapping();
    sources.environment = document->context()->environment();
    sources.metadata = &metadata;
    sources.supportFolder = test::freshFolder(u"support"_s);
    MobileExportTarget target;
    target.displayName = device->displayName();
    target.address = device->address();
    target.port = device->port();
    target.imageResolution = device->imageResolution();
    model::FetchRequest request;
    request.entityName = u"Comic"_s;
    MobileExportLists lists;
    for (model::Object* item : document->context()->fetch(request).objects)
        lists.inserts.push_back(item->objectID());
    NoCancel delegate;
    const MobileExportResult result = CBMobileExport(sources).startExport(lists, target, delegate);
    ASSERT_EQ(result.outcome, MobileExportResult::Outcome::Succeeded)
        << result.message.toStdString();
    EXPECT_TRUE(app.received().md5Matched);
    EXPECT_TRUE(QFile::exists(app.unpackedFolder() + u"/synch/collection1.xml"_s));
    browser.stop();
}
