/*
 * Runs the steps around a cloud sync in a fixed order. syncWithNimbora() compares the open package
 * with the example database and stops with an alert on a match; otherwise offerToLink() puts the
 * link question, saves any never-ask marks and starts the linking, and then the sync window opens.
 * Neither the user's answer nor a failed save of the marks stops the sync. The document, linking,
 * windows and alerts objects are held by reference, so they must outlive the command.
 */
#include "document/CloudSyncCommand.h"

#include "document/CommandWindows.h"
#include "document/DocumentPort.h"
#include "document/PackageError.h"
#include "document/UpdateAndLink.h"
#include "foundation/Alerts.h"
#include "model/entities/CBCollectible.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

namespace cv::document
{

CloudSyncCommand::CloudSyncCommand(DocumentPort& document, UpdateAndLink& linking,
                                   CloudSyncWindows& windows, Alerts& alerts,
                                   QString exampleDatabasePath, QString pluralItemNoun)
    : m_document(document)
    , m_linking(linking)
    , m_windows(windows)
    , m_alerts(alerts)
    , m_exampleDatabasePath(std::move(exampleDatabasePath))
    , m_pluralItemNoun(std::move(pluralItemNoun))
{
}

bool CloudSyncCommand::isExampleDatabase() const
{
    // With no example path set, no open database counts as the example.
    if (m_exampleDatabasePath.isEmpty())
        return false;
    const QFileInfo open(m_document.packagePath());
    const QFileInfo example(m_exampleDatabasePath);
    // canonicalFilePath() resolves symbolic links and "..", so two spellings of one folder compare
    // equal. It is empty for a path that does not exist, and then the absolute path stands in;
    // otherwise two different missing paths would both give an empty text and match.
    const QString openPath =
        open.canonicalFilePath().isEmpty() ? open.absoluteFilePath() : open.canonicalFilePath();
    const QString examplePath = example.canonicalFilePath().isEmpty() ? example.absoluteFilePath()
                                                                      : example.canonicalFilePath();
    return openPath == examplePath;
}

bool CloudSyncCommand::syncWithNimbora()
{
    if (isExampleDatabase()) {
        AlertQuestion question;
        question.title = QStringLiteral("Sync with TAV Cloud");
        question.message = QStringLiteral("Sync with TAV Cloud");
        question.informativeText =
            QStringLiteral("The example database is currently active. You cannot sync this "
                           "database. Create a new database first or open an existing one.");
        question.buttons = {QStringLiteral("OK")};
        m_alerts.ask(question);
        return false;
    }
    offerToLink();
    qDebug() << "CBCloudSync";
    m_windows.runSync();
    return true;
}

void CloudSyncCommand::offerToLink()
{
    const std::vector<model::CBCollectible*> items = m_document.allItems();
    const bool anyToAsk = std::any_of(items.begin(), items.end(), [](const auto* item) {
        return !item->isLinked() && item->shouldAskAboutLinking();
    });
    if (!anyToAsk)
        return;
    const QString noun = m_pluralItemNoun.toLower();
    // The flag covers the question as well as the linking, and is cleared below whichever answer
    // was given.
    m_linking.setLinkingFromCloud(true);
    const CloudSyncWindows::LinkAnswer answer = m_windows.askToLink(
        QStringLiteral("Link with Ostrel"),
        QStringLiteral("You have selected %1 that are not linked to Ostrel. Would you like to "
                       "link those now?")
            .arg(noun),
        QStringLiteral("Never ask again for these %1").arg(noun));
    // The two answers are independent: with both set, the marks are saved before the linking
    // starts.
    if (answer.neverAsk) {
        for (model::CBCollectible* item : items)
            item->neverAskAboutLinking();
        saveMarks();
    }
    if (answer.link)
        m_linking.linkAllRootItems();
    m_linking.setLinkingFromCloud(false);
}

void CloudSyncCommand::saveMarks()
{
    // The syncs read the items from the store (the older one in a context of its own, for its
    // compare and its upload): marks left unsaved would travel as unmarked comics.
    PackageError error;
    // A failed save is only reported; the caller still goes on to the linking and the sync.
    if (m_document.saveDocument(&error))
        return;
    m_alerts.inform(QStringLiteral("Sync with TAV Cloud"),
                    QStringLiteral("The comics marked never to be offered for linking could not "
                                   "be saved: %1")
                        .arg(error.message),
                    AlertStyle::Warning);
}

} // namespace cv::document
