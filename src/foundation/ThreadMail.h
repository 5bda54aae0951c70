#pragma once

#include <functional>

class QObject;

namespace cv
{

enum class ThreadMailMode { Queued, Waiting };

// Runs `work` on the thread of `receiver`, later (Queued) or before returning (Waiting, which runs
// it at once when called on that thread). Nothing runs once the receiver is gone.
//
// Qt carries a queued call behind its own locks, which the thread sanitizer cannot see, and
// builds the call's closure after any mark our code could set before it; so the work travels in
// a letter of ours, marked as handed over once it is complete, and Qt carries only the wake-up.
// Use it for every call one of our threads hands to another.
void sendToThreadOf(QObject* receiver, std::function<void()> work,
                    ThreadMailMode mode = ThreadMailMode::Queued);

} // namespace cv
