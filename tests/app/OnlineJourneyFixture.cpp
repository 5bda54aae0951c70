#include "OnlineJourneyFixture.h"

#include "document/UserDefaults.h"

namespace cv::app
{

OnlineJourneyFixture::OnlineJourneyFixture()
    : ownDefaults(
          std::make_unique<document::UserDefaults>(document::UserDefaults::standardFilePath()))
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
                                home.path() + QStringLiteral("/covers"), false},
                               *stores);
    });
}
OnlineJourneyFixture::~OnlineJourneyFixture()
{
    session.closeDocument();
    CBApplicationDelegate::setShared(nullptr);
}

bool OnlineJourneyFixture::writeSettings(const QString& serverAddress)
{
    document::UserDefaults file(document::UserDefaults::standardFilePath());
    bool written = file.setValue(QLatin1String(OnlineSettingsKeys::kQueryHost), serverAddress);
    written &=
        file.setValue(QLatin1String(OnlineSettingsKeys::kAccountName), QLatin1String(kAccountName));
    // The add runs without the quick-fill sheet.
    written &= file.setValue(QStringLiteral("kPreferencesQuickFillHidePopup"), true);
    return written;
}

} // namespace cv::app
