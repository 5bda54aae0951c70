#pragma once

#include "foundation/Scheduler.h"

#include <QString>

namespace cv
{
class Alerts;
}

namespace cv::document
{

struct PackageError;

// The failed saves of one open database as the user hears of them. A failed save keeps its
// changes pending in the context, so the next save writes them; the user is told why it failed
// and what stays unsaved. One action may save more than once (the edit window saves at OK and the
// end of the edit saves again): its failure is told once, and a save that follows a save refused
// for the lock in the same action does not wait for the lock again. The action ends at the next
// turn of the event loop once no message about it is showing.
class SaveFailures
{
public:
    explicit SaveFailures(Scheduler& scheduler);

    // A save failed; `lockedOut` when another connection held the store's write lock throughout.
    void noteFailure(bool lockedOut);
    void noteSuccess();
    // A save of this action found the store locked: the next one tries once without waiting.
    bool lockedOutThisAction() const { return m_failed && m_lockedOut; }

    // Tells the user why the save failed (`error`: the store's own reason in its detail) and what
    // stays unsaved (`unsaved`, one sentence); only logs a failure of an action already told.
    void report(Alerts& alerts, const PackageError& error, const QString& unsaved);

    // Tells the user at once, with no memory of the action.
    static void tell(Alerts& alerts, const PackageError& error, const QString& unsaved);
    // The texts of the message, for the questions that offer more than OK (quitting, closing):
    // the store's reason, what follows for the user's changes, and what to do.
    static QString title();
    static QString explanation(const PackageError& error, const QString& consequence);

private:
    void endActionLater();

    Scheduler& m_scheduler;
    ScheduledTask m_actionEnd;
    bool m_failed = false;
    bool m_lockedOut = false;
    bool m_told = false;
    bool m_telling = false;
};

// Whether a store's failure text is SQLite's own for a lock another connection held.
bool isLockedOut(const QString& reason);

} // namespace cv::document
