// The device list of the mobile export, fed by a hand-driven service discovery.

#include "support/mobile/FakeServiceDiscovery.h"

#include "exchange/CBServiceBrowser.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::exchange;
using namespace Qt::StringLiterals;

namespace
{

// A null argument leaves its key out altogether, which lets a test tell a missing entry from a
// present one.
TxtRecord txt(const char* type, const char* device)
{
    TxtRecord record;
    if (type)
        record.insert(u"type"_s, type);
    if (device)
        record.insert(u"device"_s, device);
    return record;
}

} // namespace

TEST(CBServiceBrowserTest, OneDevicePerServiceNameFollowingItsRecordAndAddress)
{
    test::FakeServiceDiscovery discovery;
    CBServiceBrowser browser(discovery);
    int changes = 0;
    QObject::connect(&browser, &CBServiceBrowser::servicesChanged, [&] { ++changes; });
    browser.start();
    // A second start while browsing is ignored, so the discovery sees a single request.
    browser.start();
    EXPECT_EQ(discovery.browsed, QStringList{u"_pelmora._tcp. local."_s});

    discovery.announce(u"Pad"_s);
    // A name announced twice keeps its one device and does not signal a change.
    discovery.announce(u"Pad"_s);
    ASSERT_EQ(browser.services().size(), 1u);
    // The same device object is updated in place by the later record and address, so this one
    // handle shows every stage.
    const auto device = browser.services().front();
    EXPECT_EQ(device->displayName(), u"Getting information..."_s);
    EXPECT_FALSE(device->isValid(u"comic"_s));

    // A record without the device key is reported as an error until a complete one replaces it.
    discovery.describe(u"Pad"_s, txt("comic", nullptr));
    EXPECT_EQ(device->displayName(), u"TXT Record error"_s);
    discovery.describe(u"Pad"_s, txt("comic", "ipad"));
    EXPECT_EQ(device->displayName(), u"Pad on iPad: "_s);
    discovery.resolve(u"Pad"_s, u"host.local."_s, 4711);
    // The shown name drops the domain from the host, while idString keeps the full host, because
    // it is the key of the export history.
    EXPECT_EQ(device->displayName(), u"Pad on iPad: host"_s);
    EXPECT_TRUE(device->isValid(u"comic"_s));
    EXPECT_EQ(device->imageResolution(), 0);
    EXPECT_EQ(device->idString(), u"EXPORT_host.local."_s);
    EXPECT_EQ(device->port(), 4711);

    discovery.announce(u"Other"_s);
    discovery.remove(u"Pad"_s);
    discovery.remove(u"Unknown"_s);
    ASSERT_EQ(browser.services().size(), 1u);
    EXPECT_EQ(browser.services().front()->name(), u"Other"_s);
    // The six are the first announcement of Pad, two records, one address, the announcement of
    // Other and the removal of Pad. The repeated announcement and the unknown removal add nothing.
    EXPECT_EQ(changes, 6);
}

TEST(CBServiceBrowserTest, KindsOfAppAndDevices)
{
    struct Case {
        const char* type;
        const char* device;
        const char* shown;
        bool valid;
        int resolution;
    };
    // Only the type decides whether a device is valid: an unknown device passes with resolution 0,
    // while a missing type fails yet still shows its name.
    const Case cases[] = {
        {"comic", "iphone", "iPhone", true, 1},
        {"comic", "iphone4", "iPhone 4", true, 0},
        {"comic", "ipodtouch", "iPod Touch", true, 1},
        {"comic", "ipodtouch4g", "iPod Touch 4G", true, 0},
        {"comic", "androidlores", "Android", true, 1},
        {"comic", "androidhires", "Android", true, 0},
        {"movie", "ipad", "iPad", false, 0},
        {"comic", "toaster", "Unknown device", true, 0},
        {nullptr, "ipad", "iPad", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        CBMobileDevice device(u"App"_s);
        device.setTxtRecord(txt(c.type, c.device));
        // This host has no trailing dot and must be shortened to "phone" all the same.
        device.setResolved(u"phone.local"_s, QHostAddress::LocalHost, 1);
        EXPECT_EQ(device.displayName(), u"App on %1: phone"_s.arg(QLatin1StringView(c.shown)));
        EXPECT_EQ(device.isValid(u"comic"_s), c.valid);
        EXPECT_EQ(device.imageResolution(), c.resolution);
    }
    // Before any record arrives the getters still answer, with resolution 0 and a null type.
    CBMobileDevice bare(u"App"_s);
    EXPECT_EQ(bare.imageResolution(), 0);
    EXPECT_TRUE(bare.type().isNull());
}

TEST(CBServiceBrowserTest, ABrowseThatCannotStartCanBeTriedAgain)
{
    test::FakeServiceDiscovery discovery;
    discovery.failBrowse = true;
    CBServiceBrowser browser(discovery);
    browser.start();
    // A failed browse must not count as started, or the next start would be ignored as a repeat.
    EXPECT_FALSE(browser.isStarted());
    discovery.failBrowse = false;
    browser.start();
    EXPECT_TRUE(browser.isStarted());
    browser.stop();
    // Only the browse that really started is stopped; the failed attempt adds no stop.
    EXPECT_EQ(discovery.stops, 1);
}
