/*
 * Sets up the document window harness with scripted alerts and a home whose settings file points
 * the application at the fixture's own loopback server.
 */
#include "OnlineJourneyFixture.h"

#include "document/UserDefaults.h"

namespace cv::app
{

// The downcast of ownAlerts() holds because the harness is handed a ScriptedAlerts here.
OnlineJourneyFixture::OnlineJourneyFixture()
    : DocumentWindowHarness({.userSettingsFile = true,
                             .prepareHome = [this] { return writeSettings(server.baseUrl()); },
                             .alerts = std::make_unique<test::ScriptedAlerts>(),
                             .applicationParts = false})
    , alerts(static_cast<test::ScriptedAlerts&>(ownAlerts()))
{
}

bool OnlineJourneyFixture::writeSettings(const QString& serverAddress)
{
    document::UserDefaults file(document::UserDefaults::standardFilePath());
    bool written = file.setValue(QLatin1String(OnlineSettingsKeys::kQueryHost), serverAddress);
    // &= does not short-circuit: after one failed write the remaining settings are still written,
    // and the result stays false.
    written &=
        file.setValue(QLatin1String(OnlineSettingsKeys::kAccountName), QLatin1String(kAccountName));
    // The add runs without the quick-fill sheet.
    written &= file.setValue(QStringLiteral("kPreferencesQuickFillHidePopup"), true);
    return written;
}

} // namespace cv::app
