/*
 * Moves images to the folder named by the settings, as a chain of short turns on the event loop.
 * startMove resets the run and queues readStep, which collects references; gatherStep keeps those
 * that need moving, moveStep handles one file a turn, and finish saves and reports. The steps pass
 * their work on through the candidate and link lists with an index into each, and a cancel from
 * the sheet only sets a flag that the next step reads before it goes on.
 */
#include "exchange/widgets/CBMoveFilesController.h"

#include "document/UserDefaults.h"
#include "exchange/widgets/ProgressSheet.h"
#include "foundation/Alerts.h"
#include "foundation/AppFolders.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cv::exchange
{

namespace
{

// How long gatherStep goes on taking candidates before it lets the event loop run. The clock is
// looked at after a candidate, so a turn handles at least one and a slow file can overrun the
// limit.
constexpr qint64 kStepMilliseconds = 30;

} // namespace

CBMoveFilesController::CBMoveFilesController(model::Context& context,
                                             const CBApplicationDelegate& registry,
                                             document::UserDefaults& defaults, Alerts& alerts,
                                             std::function<void()> saved, FolderPanel folderPanel,
                                             QWidget* parent)
    : CBWindowController(parent)
    , m_move(context, registry)
    , m_defaults(defaults)
    , m_alerts(alerts)
    , m_saved(std::move(saved))
    , m_folderPanel(
          folderPanel ? std::move(folderPanel) : FolderPanel([](QWidget* p, const QString& start) {
              return QFileDialog::getExistingDirectory(p, QObject::tr("Image Folder"), start);
          }))
{
    setObjectName(QStringLiteral("MoveImages"));
    setWindowTitle(tr("Move Images"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("Images kept on the other side of the image folder setting are "
                                "copied to the folder it names."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_where = new QLabel(this);
    m_where->setObjectName(QStringLiteral("destination"));
    m_where->setWordWrap(true);
    m_where->setMinimumWidth(480);
    layout->addWidget(m_where);
    // Ticked whenever the window opens: the originals go unless the user keeps them this time.
    m_deleteOriginal = new QCheckBox(tr("Delete the originals once they are copied"), this);
    m_deleteOriginal->setObjectName(QStringLiteral("deleteOriginal"));
    m_deleteOriginal->setChecked(true);
    layout->addWidget(m_deleteOriginal);
    auto* buttons = new QDialogButtonBox(this);
    auto* browse = buttons->addButton(tr("Choose Folder..."), QDialogButtonBox::ActionRole);
    browse->setObjectName(QStringLiteral("browseForFolder"));
    auto* start = buttons->addButton(tr("Move Images"), QDialogButtonBox::AcceptRole);
    start->setObjectName(QStringLiteral("startMove"));
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);
    m_sheet = new ProgressSheet(this);
    connect(browse, &QPushButton::clicked, this, [this] {
        // An empty answer means the panel was cancelled, and the stored folder then stays as it
        // is.
        const QString folder = m_folderPanel(this, AppFolders::desktopFolder());
        if (!folder.isEmpty())
            m_defaults.setValue(QStringLiteral("kPreferencesSaveImageFolder"), folder);
        refresh();
    });
    connect(start, &QPushButton::clicked, this, &CBMoveFilesController::startMove);
    connect(close, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
    connect(m_sheet, &ProgressSheet::cancelClicked, this, [this] { m_stop = true; });
    refresh();
}

QString CBMoveFilesController::destinationText() const
{
    return m_where->text();
}

void CBMoveFilesController::refresh()
{
    const QString destination = m_move.destination();
    m_where->setText(destination.isEmpty()
                         ? tr("New images go to an external folder, but none is chosen: "
                              "nothing will be moved.")
                         : tr("Images will be moved to: %1").arg(destination));
}

// The destination is fixed here for the whole run, and the counters and lists start afresh,
// because a failed save leaves the window open for another start. Without a destination m_reading
// stays empty, and the steps run through with no candidates and reach finish with nothing moved.
void CBMoveFilesController::startMove()
{
    // The references are read, and their files looked at, a few at a time behind the sheet,
    // whose Cancel ends the job with what was moved so far (nothing while gathering).
    m_destination = m_move.destination();
    m_reading.reset();
    if (!m_destination.isEmpty())
        m_reading.emplace(m_move.readCandidates());
    m_candidates.clear();
    m_nextCandidate = 0;
    m_links.clear();
    m_next = 0;
    m_moved = 0;
    m_stop = false;
    m_sheet->setProgress(0, tr("Preparing"));
    m_sheet->open();
    // A timer of zero returns to the event loop first, so the sheet can paint and its Cancel can
    // be clicked between turns.
    QTimer::singleShot(0, this, &CBMoveFilesController::readStep);
}

void CBMoveFilesController::readStep()
{
    if (m_stop) {
        m_reading.reset();
        finish();
        return;
    }
    // A true result asks for another turn after the progress is shown; on false, or with no
    // reading at all, gatherStep follows within the same turn.
    if (m_reading && m_reading->readNext(ReferenceReading::kRecordsPerTurn)) {
        m_sheet->setProgress(100.0 * double(m_reading->recordsRead()) /
                                 double(m_reading->recordCount()),
                             QStringLiteral("Collecting Images to move: %1/%2")
                                 .arg(m_reading->recordsRead())
                                 .arg(m_reading->recordCount()));
        QTimer::singleShot(0, this, &CBMoveFilesController::readStep);
        return;
    }
    if (m_reading)
        m_candidates = m_reading->takeReferences();
    m_reading.reset();
    gatherStep();
}

void CBMoveFilesController::gatherStep()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_stop && m_nextCandidate < m_candidates.size()) {
        CBFileLink& link = m_candidates[m_nextCandidate++];
        if (m_move.needsMove(link))
            m_links.push_back(std::move(link));
        if (clock.elapsed() >= kStepMilliseconds)
            break;
    }
    if (m_stop) {
        finish();
        return;
    }
    const std::size_t total = m_candidates.size();
    // An empty list counts as done, which avoids dividing zero by zero; otherwise 3 of 12
    // candidates show 25.
    m_sheet->setProgress(
        total == 0 ? 100.0 : 100.0 * double(m_nextCandidate) / double(total),
        QStringLiteral("Collecting Images to move: %1/%2").arg(m_nextCandidate).arg(total));
    if (m_nextCandidate < total) {
        QTimer::singleShot(0, this, &CBMoveFilesController::gatherStep);
        return;
    }
    m_candidates.clear();
    QTimer::singleShot(0, this, &CBMoveFilesController::moveStep);
}

void CBMoveFilesController::moveStep()
{
    if (m_stop || m_next >= m_links.size()) {
        finish();
        return;
    }
    // A file that fails is passed over: with 10 links and one failure the bar still reaches 100
    // while m_moved ends at 9.
    if (m_move.moveFileTo(m_links[m_next], m_destination))
        ++m_moved;
    ++m_next;
    m_sheet->setProgress(100.0 * double(m_next) / double(m_links.size()),
                         QStringLiteral("Moving Images: %1/%2").arg(m_next).arg(m_links.size()));
    QTimer::singleShot(0, this, &CBMoveFilesController::moveStep);
}

// Reached after a cancel as well as at the end, so files already moved are still saved. The delete
// box is read now, not at the start. If the save fails, the window stays open and m_saved is not
// called; otherwise the callback runs before the summary is shown, and commitWindow comes last.
void CBMoveFilesController::finish()
{
    m_sheet->hide();
    QString error;
    if (!m_move.saveAndRemoveSources(m_deleteOriginal->isChecked(), &error)) {
        m_alerts.inform(tr("Items Imported"),
                        QStringLiteral("The moved images could not be saved: %1").arg(error),
                        AlertStyle::Warning);
        return;
    }
    if (m_saved)
        m_saved();
    m_alerts.inform(tr("Items Imported"), ImageMove::summary(m_moved));
    commitWindow();
}

} // namespace cv::exchange

#include "moc_CBMoveFilesController.cpp"
