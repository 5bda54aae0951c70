#include "editing/widgets/SavingProgress.h"

#include "foundation/StoringProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

namespace cv
{
namespace
{

// Items between two moves of the bar, at the fewest: often enough to look alive, rarely enough to
// cost nothing.
constexpr qsizetype kEvery = 250;
// Each move repaints the window: the bar of many items moves by a share of them instead, so that
// a hundred thousand items repaint it no more often than a few thousand do.
constexpr qsizetype kMostMoves = 40;

} // namespace

SavingProgress::SavingProgress() = default;

SavingProgress::~SavingProgress() = default;

void SavingProgress::begin(QWidget& window, qsizetype items)
{
    end();
    if (items < kProgressShownBeforeStoringFrom)
        return;
    // One step an item, and the last for storing them all.
    m_dialog = std::make_unique<QProgressDialog>(QCoreApplication::translate("SavingProgress",
                                                                             "Saving the items..."),
                                                 QString(), 0, int(items + 1), &window);
    m_dialog->setObjectName(QStringLiteral("savingProgress"));
    m_dialog->setWindowTitle(QCoreApplication::translate("SavingProgress", "Saving"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->show();
    m_every = std::max(kEvery, items / kMostMoves);
    show(0);
}

void SavingProgress::itemDone()
{
    if (m_dialog && ++m_done % m_every == 0)
        show(m_done);
}

void SavingProgress::storing()
{
    if (m_dialog)
        show(m_dialog->maximum() - 1);
}

void SavingProgress::end()
{
    m_dialog.reset();
    m_done = 0;
}

void SavingProgress::show(qsizetype done)
{
    m_dialog->setValue(int(done));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace cv
