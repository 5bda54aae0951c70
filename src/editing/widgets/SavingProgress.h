#pragma once

#include <QtGlobal>

#include <memory>

class QProgressDialog;
class QWidget;

namespace cv
{

// The progress window of an edit window's OK over many items: painted before the first item is
// written, moved on as the items are done, and gone once the edit has ended. It has no Cancel:
// the items of one edit are stored together or not at all.
class SavingProgress
{
public:
    SavingProgress();
    ~SavingProgress();
    SavingProgress(const SavingProgress&) = delete;
    SavingProgress& operator=(const SavingProgress&) = delete;

    // Shows the window over `window` when `items` are enough to take a while; else nothing shows.
    void begin(QWidget& window, qsizetype items);
    void itemDone();
    // Every item is done; storing them follows, which reports nothing while it runs.
    void storing();
    void end();

private:
    // Lets the window paint, without taking the user's input meanwhile.
    void show(qsizetype done);

    std::unique_ptr<QProgressDialog> m_dialog;
    qsizetype m_done = 0;
    // Items between two moves of the bar.
    qsizetype m_every = 1;
};

} // namespace cv
