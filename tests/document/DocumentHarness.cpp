/*
 * Builds the in-memory settings that the harness's services share, with automatic backup switched
 * off from the start.
 */
#include "DocumentHarness.h"

#include "document/UserDefaults.h"

namespace cv::test
{

DocumentHarness::DocumentHarness()
    : ownDefaults(std::make_unique<document::UserDefaults>(
          QString(), document::BundleInfo::registeredDefaults()))
    , defaults(*ownDefaults)
{
    defaults.setValue(QStringLiteral("kPreferencesAutomaticallyBackup"), false);
}

// Defined here because deleting UserDefaults through the unique_ptr needs its complete type, which
// the header only forward-declares.
DocumentHarness::~DocumentHarness() = default;

} // namespace cv::test
