#include "foundation/ProductNames.h"

#include <gtest/gtest.h>

// File names elsewhere are formed from these, so a changed name would orphan users' files.
TEST(ProductNames, FormFileNames)
{
    EXPECT_EQ(cv::ProductNames::applicationName().toLower(), QStringLiteral("comic"));
    EXPECT_EQ(cv::ProductNames::applicationLongName(), QStringLiteral("Comic Vardex"));
    EXPECT_EQ(cv::ProductNames::applicationSupportFolderName(), QStringLiteral("Comic Vardex"));
}
