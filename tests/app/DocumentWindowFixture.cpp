#include "DocumentWindowFixture.h"

#include "document/UserDefaults.h"

namespace cv::app
{

DocumentWindowFixture::DocumentWindowFixture(const QString& settingsFile)
    : ownDefaults(std::make_unique<document::UserDefaults>(settingsFile))
    , defaults(*ownDefaults)
{
    defaults.registerDefaults(document::BundleInfo::registeredDefaults());
    registry.init();
    CBApplicationDelegate::setShared(&registry);
    registry.awakeFromNib();
    windows.setDocumentBinder([this](mainwindow::CBLayoutWindowController& window) {
        stores = std::make_unique<document::PreferenceStores>(defaults, *session.preferences());
        parts =
            bindDocumentWindow(window,
                               {*session.document(), defaults, notifications, preferences, registry,
                                alerts, urlOpener, QStringLiteral(CV_SOURCE_TEMPLATES_DIR),
                                home.path() + QStringLiteral("/covers"), false,
                                [this] {
                                    if (newDatabaseHook)
                                        newDatabaseHook();
                                },
                                applicationCommands(), &scanners},
                               *stores);
    });
}
DocumentWindowFixture::~DocumentWindowFixture()
{
    session.closeDocument();
    CBApplicationDelegate::setShared(nullptr);
}

} // namespace cv::app
