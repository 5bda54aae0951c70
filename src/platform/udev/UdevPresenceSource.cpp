/*
 * Keeps a count of matching USB devices and signals when it changes. The constructor starts a
 * monitor and then takes the first count; an event on the monitor's descriptor leads to
 * deviceEvent(), which counts again. inputNodes() makes a separate search on request and stores
 * nothing. Without a udev context the count stays 0 and no nodes are listed.
 */
#include "platform/udev/UdevPresenceSource.h"

#include <libudev.h>

#include <QSocketNotifier>

namespace cv::platform
{

// The numbers become four lower-case hexadecimal digits, the form sysfs uses for idVendor and
// idProduct: 1534 is 0x5fe and gives "05fe".
UdevPresenceSource::UdevPresenceSource(int vendorId, int productId, QObject* parent)
    : scanners::UsbPresenceSource(parent)
    , m_vendor(QStringLiteral("%1").arg(vendorId, 4, 16, QLatin1Char('0')))
    , m_product(QStringLiteral("%1").arg(productId, 4, 16, QLatin1Char('0')))
    , m_udev(udev_new())
{
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor &&
        (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0 ||
         udev_monitor_enable_receiving(m_monitor) < 0)) {
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
    }
    if (m_monitor) {
        m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor),
                                                       QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this,
                &UdevPresenceSource::deviceEvent);
    }
    // Counted once the monitor is listening, so a device that arrives meanwhile is either in this
    // count or announced by an event.
    m_count = count();
}

UdevPresenceSource::~UdevPresenceSource()
{
    // The notifier goes before the monitor, whose release closes the descriptor it watches.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

int UdevPresenceSource::count() const
{
    if (!m_udev)
        return 0;
    udev_enumerate* enumerate = udev_enumerate_new(m_udev);
    if (!enumerate)
        return 0;
    // USB interfaces belong to this subsystem too, but have no idVendor of their own, so a device
    // counts once.
    udev_enumerate_add_match_subsystem(enumerate, "usb");
    udev_enumerate_add_match_sysattr(enumerate, "idVendor", m_vendor.toLatin1().constData());
    udev_enumerate_add_match_sysattr(enumerate, "idProduct", m_product.toLatin1().constData());
    udev_enumerate_scan_devices(enumerate);
    int found = 0;
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
         entry = udev_list_entry_get_next(entry))
        ++found;
    udev_enumerate_unref(enumerate);
    return found;
}

QStringList UdevPresenceSource::inputNodes() const
{
    QStringList nodes;
    if (!m_udev)
        return nodes;
    udev_enumerate* enumerate = udev_enumerate_new(m_udev);
    if (!enumerate)
        return nodes;
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_property(enumerate, "ID_INPUT_KEYBOARD", "1");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
         entry = udev_list_entry_get_next(entry)) {
        udev_device* device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        const char* node = udev_device_get_devnode(device);
        // The parent is owned by `device` and must not be unreferenced here; the strings read from
        // both are valid only until `device` is released below.
        udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
        const char* vendor = usb ? udev_device_get_sysattr_value(usb, "idVendor") : nullptr;
        const char* product = usb ? udev_device_get_sysattr_value(usb, "idProduct") : nullptr;
        if (node && vendor && product && m_vendor == QLatin1String(vendor) &&
            m_product == QLatin1String(product) &&
            QString::fromLatin1(node).startsWith(QLatin1String("/dev/input/event")))
            nodes.append(QString::fromLatin1(node));
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    return nodes;
}

void UdevPresenceSource::deviceEvent()
{
    // The event must be taken off the socket, or the notifier would keep firing. Its contents are
    // not needed, since the recount decides.
    if (udev_device* device = udev_monitor_receive_device(m_monitor))
        udev_device_unref(device);
    const int now = count();
    if (now == m_count)
        return;
    m_count = now;
    emit presenceChanged();
}

} // namespace cv::platform

#include "moc_UdevPresenceSource.cpp"
