#pragma once

#include "OnlineFixture.h"

#include "online/CBSearchResult.h"
#include "registry/CBComicApplicationDelegate.h"

#include <memory>

namespace cv::document
{
class UserDefaults;
}

namespace cv::test
{

// The online fixture with what result nodes need: the comic parsing rows and settings kept in
// memory (covers taken as the add settings' 1).
class ResultFixture : public OnlineFixture
{
protected:
    ResultFixture();
    ~ResultFixture() override;

    CBComicApplicationDelegate metadata;
    // Behind a pointer so that the tests that never read the settings do not depend on their
    // header; a test that reads them includes it.
    std::unique_ptr<document::UserDefaults> ownDefaults;
    document::UserDefaults& defaults;
    SearchResultServices services;
};

} // namespace cv::test
