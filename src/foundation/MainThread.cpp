/*
 * Compares the calling thread with the one the QCoreApplication object belongs to, and throws when
 * they differ.
 */
#include "foundation/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace cv
{

IsNotMainThread::IsNotMainThread()
    : std::logic_error("Needs to be run in the main thread!")
{
}

void assertIsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        throw IsNotMainThread();
}

} // namespace cv
