#pragma once

#include "document/CommandWindows.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"

#include <functional>
#include <memory>

namespace cv
{
class UrlOpener;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

// Where the comic edit window's size is kept between edits and runs: width and height.
inline constexpr char kEditWindowSizeKey[] = "kEditWindowSize";

// The comic edit window's settings as the user defaults hold them when an edit opens: the read
// conveniences, the sort words, the title capitalisation (buttons and while typing), the cover
// drop choices and the window's size. The drop's "don't ask again" and the size are written back
// to the defaults; links open through `opener`. Both must outlive the windows made with the
// answer.
CBComicEditWindow::Settings comicEditSettings(document::UserDefaults& defaults,
                                              const QString& imageFolder, UrlOpener& opener);

// The document's edit sheet with the settings of the moment: each edit gets a comic edit sheet
// made with what the user defaults hold when it opens, so a change in the preferences applies to
// the next edit.
class SettingsReadingEditSheet final : public document::EditSheet
{
public:
    using MakeSheet = std::function<std::unique_ptr<CBComicEditSheet>()>;
    explicit SettingsReadingEditSheet(MakeSheet make);

    void open(const std::vector<model::CBCollectible*>& items,
              const std::vector<model::CBCollectible*>& selected) override;
    void setIsAddedManually(bool added) override;

    // The sheet of the last edit; nullptr before the first.
    CBComicEditSheet* sheet() const { return m_sheet.get(); }

private:
    MakeSheet m_make;
    std::unique_ptr<CBComicEditSheet> m_sheet;
};

} // namespace cv::app
