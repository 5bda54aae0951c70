#pragma once

#include "OnlineFixture.h"

#include "document/UserDefaults.h"
#include "online/CBSearchResult.h"
#include "registry/CBComicApplicationDelegate.h"

namespace cv::test
{

// The online fixture with what result nodes need: the comic parsing rows and settings kept in
// memory (covers taken as the add settings' 1).
class ResultFixture : public OnlineFixture
{
protected:
    ResultFixture()
        : defaults(QString())
        , services{environment, metadata, defaults}
    {
        metadata.init();
        for (const char* key :
             {"kSearchPreferencesDownloadFrontCover", "kSearchPreferencesDownloadBackCover",
              "kSearchPreferencesDownloadTitle"})
            defaults.setValue(QString::fromLatin1(key), 1);
    }

    CBComicApplicationDelegate metadata;
    document::UserDefaults defaults;
    SearchResultServices services;
};

} // namespace cv::test
