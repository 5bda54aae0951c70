#pragma once

#include "exchange/ImageMove.h"
#include "ui/CBWindowController.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace cv
{
class Alerts;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::exchange
{

class ProgressSheet;

// The "MoveImages" window: says where the images go as the settings stand, lets the user choose
// the external folder, and moves every image on the wrong side behind a progress sheet.
class CBMoveFilesController : public CBWindowController
{
    Q_OBJECT
public:
    using FolderPanel = std::function<QString(QWidget* parent, const QString& start)>;

    CBMoveFilesController(model::Context& context, const CBApplicationDelegate& registry,
                          document::UserDefaults& defaults, Alerts& alerts,
                          std::function<void()> saved, FolderPanel folderPanel = {},
                          QWidget* parent = nullptr);

    int moved() const { return m_moved; }
    ProgressSheet* progressSheet() const { return m_sheet; }
    QString destinationText() const;
    void startMove();

private:
    void readStep();
    void gatherStep();
    void moveStep();
    void finish();
    void refresh();

    ImageMove m_move;
    document::UserDefaults& m_defaults;
    Alerts& m_alerts;
    std::function<void()> m_saved;
    FolderPanel m_folderPanel;
    // Gathering reads the image references first, then looks at their files.
    std::optional<ReferenceReading> m_reading;
    std::vector<CBFileLink> m_candidates;
    std::size_t m_nextCandidate = 0;
    std::vector<CBFileLink> m_links;
    QString m_destination;
    std::size_t m_next = 0;
    int m_moved = 0;
    bool m_stop = false;
    QLabel* m_where = nullptr;
    QCheckBox* m_deleteOriginal = nullptr;
    ProgressSheet* m_sheet = nullptr;
};

} // namespace cv::exchange
