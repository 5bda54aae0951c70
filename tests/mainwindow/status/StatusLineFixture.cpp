/*
 * Creates the settings object that the fixture's other members refer to, and readies the
 * document's preferences before a test starts.
 */
#include "StatusLineFixture.h"

#include "document/UserDefaults.h"

namespace cv::mainwindow::test
{

StatusLineFixture::StatusLineFixture()
    : ownDefaults(std::make_unique<document::UserDefaults>(QString()))
    , defaults(*ownDefaults)
{
    documentPreferences.addMissing({});
}

// Defined here, where UserDefaults is a complete type, because the unique_ptr must be able to
// delete it.
StatusLineFixture::~StatusLineFixture() = default;

} // namespace cv::mainwindow::test
