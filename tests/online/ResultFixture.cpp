/*
 * Prepares what result tests share before a test body runs: defaults refers to the settings object
 * that ownDefaults creates first, and the download preferences start at 1.
 */
#include "ResultFixture.h"

#include "document/UserDefaults.h"

namespace cv::test
{

ResultFixture::ResultFixture()
    : ownDefaults(std::make_unique<document::UserDefaults>(QString()))
    , defaults(*ownDefaults)
    , services{environment, metadata, defaults}
{
    metadata.init();
    for (const char* key :
         {"kSearchPreferencesDownloadFrontCover", "kSearchPreferencesDownloadBackCover",
          "kSearchPreferencesDownloadTitle"})
        defaults.setValue(QString::fromLatin1(key), 1);
}

// Defined here because the header only forward-declares UserDefaults, and unique_ptr needs the
// full type to delete it.
ResultFixture::~ResultFixture() = default;

} // namespace cv::test
