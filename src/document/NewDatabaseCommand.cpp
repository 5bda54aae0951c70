/*
 * Makes a new database at a place the user picks. newDocument() runs the save panel and hands the
 * path to createAt(), which can also be called directly when the path is known. createAt() reports
 * a failure to the user itself, so a caller needs only the bool and should not show a second
 * alert.
 */
#include "document/NewDatabaseCommand.h"

#include "document/CommandWindows.h"
#include "document/DatabasePackage.h"
#include "document/PackageError.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"

#include <QDebug>

namespace cv::document
{

NewDatabaseCommand::NewDatabaseCommand(SavePanel& panel, DocumentOpening& opening, Alerts& alerts,
                                       UserDefaults& defaults)
    : m_panel(panel)
    , m_opening(opening)
    , m_alerts(alerts)
    , m_defaults(defaults)
{
}

bool NewDatabaseCommand::newDocument(const QString& folder, const QString& cloudRevision)
{
    const QString chosen = m_panel.chooseSavePath(
        QStringLiteral("New %1 Database").arg(QLatin1String(DatabasePackage::kDatabaseName)),
        folder, QStringLiteral("Untitled"), QString::fromLatin1(DatabasePackage::kExtension));
    // An empty path means that nothing was chosen; the command then ends with false and no alert.
    return !chosen.isEmpty() && createAt(chosen, cloudRevision);
}

bool NewDatabaseCommand::createAt(const QString& chosenPath, const QString& cloudRevision)
{
    qDebug() << "Writing new document";
    PackageError error;
    // The extension is settled here and not in newDocument(), so a path given directly to
    // createAt() gets the same treatment.
    if (!m_opening.createDocument(DatabasePackage::withExtension(chosenPath), &error)) {
        AlertQuestion question;
        question.style = AlertStyle::Warning;
        question.title = QStringLiteral("New Database");
        // A failure that brings no text of its own still gets a readable message.
        question.message = error.message.isEmpty()
                               ? QStringLiteral("The new database could not be made.")
                               : error.message;
        question.informativeText = error.suggestion;
        question.buttons = {QStringLiteral("OK")};
        m_alerts.ask(question);
        return false;
    }
    // The revision is stored only after the database was made, so a failed attempt leaves the old
    // value alone. An empty revision does not overwrite it either.
    if (!cloudRevision.isEmpty())
        m_defaults.setValue(QString::fromLatin1(kRevisionKey), cloudRevision);
    return true;
}

} // namespace cv::document
