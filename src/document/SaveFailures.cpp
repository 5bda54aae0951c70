#include "document/SaveFailures.h"

#include "document/PackageError.h"
#include "foundation/Alerts.h"
#include "model/store/SqliteDatabase.h"

#include <QCoreApplication>
#include <QDebug>

namespace cv::document
{

namespace
{

// How soon a message that is still showing is looked at again before the action may end.
constexpr std::chrono::milliseconds kWhileTelling{20};

} // namespace

SaveFailures::SaveFailures(Scheduler& scheduler)
    : m_scheduler(scheduler)
{
}

void SaveFailures::noteFailure(bool lockedOut)
{
    if (!m_failed)
        endActionLater();
    m_failed = true;
    m_lockedOut = m_lockedOut || lockedOut;
}

void SaveFailures::noteSuccess()
{
    m_actionEnd.cancel();
    m_failed = false;
    m_lockedOut = false;
    m_told = false;
}

void SaveFailures::endActionLater()
{
    // The message's own event loop turns while it shows: the action goes on until it is closed.
    const auto delay = m_telling ? kWhileTelling : std::chrono::milliseconds(0);
    m_actionEnd = m_scheduler.singleShot(delay, [this] {
        if (m_telling) {
            endActionLater();
            return;
        }
        m_failed = false;
        m_lockedOut = false;
        m_told = false;
    });
}

QString SaveFailures::title()
{
    return QCoreApplication::translate("SaveFailures", "The collection could not be saved.");
}

QString SaveFailures::explanation(const PackageError& error, const QString& consequence)
{
    QStringList parts;
    if (!error.detail.isEmpty())
        parts.append(error.detail);
    if (!consequence.isEmpty())
        parts.append(consequence);
    if (!error.suggestion.isEmpty())
        parts.append(error.suggestion);
    return parts.join(QStringLiteral("\n\n"));
}

void SaveFailures::report(Alerts& alerts, const PackageError& error, const QString& unsaved)
{
    if (m_failed && m_told) {
        qWarning().noquote() << "The save failed again:" << error.detail;
        return;
    }
    // A failure of a save made past the document (a window's own) starts its action here.
    noteFailure(isLockedOut(error.detail));
    m_told = true;
    m_telling = true;
    tell(alerts, error, unsaved);
    m_telling = false;
}

void SaveFailures::tell(Alerts& alerts, const PackageError& error, const QString& unsaved)
{
    const QString kept =
        QStringLiteral("%1 The open collection keeps the change; the next save that succeeds "
                       "stores it.")
            .arg(unsaved.isEmpty() ? QStringLiteral("The last change is not saved.") : unsaved);
    alerts.ask({AlertStyle::Warning,
                title(),
                error.message,
                explanation(error, kept),
                {QStringLiteral("OK")},
                0,
                0});
}

bool isLockedOut(const QString& reason)
{
    return reason.contains(model::SqliteDatabase::lockedText());
}

} // namespace cv::document
