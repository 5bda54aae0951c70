#include "DocumentWindowFixture.h"

namespace cv::app
{

DocumentWindowFixture::DocumentWindowFixture(const QString& settingsFile)
    : DocumentWindowHarness(
          {.settingsFile = settingsFile, .alerts = std::make_unique<test::ScriptedAlerts>()})
    , alerts(static_cast<test::ScriptedAlerts&>(ownAlerts()))
{
}

} // namespace cv::app
