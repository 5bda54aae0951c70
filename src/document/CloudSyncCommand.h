#pragma once

#include <QString>

namespace cv
{
class Alerts;
}

namespace cv::document
{

class CloudSyncWindows;
class DocumentPort;
class UpdateAndLink;

// The Sync with TAV Cloud command: refused for the example database; otherwise offers to link
// the items that are not linked yet, then opens the sync window.
class CloudSyncCommand
{
public:
    // `exampleDatabasePath` is the example package's path; `pluralItemNoun` names the items.
    CloudSyncCommand(DocumentPort& document, UpdateAndLink& linking, CloudSyncWindows& windows,
                     Alerts& alerts, QString exampleDatabasePath,
                     QString pluralItemNoun = QStringLiteral("Comics"));

    // True when the sync window ran; the caller then refreshes the cloud menu title and the
    // folder panel.
    bool syncWithNimbora();

    bool isExampleDatabase() const;

private:
    void offerToLink();
    void saveMarks();

    DocumentPort& m_document;
    UpdateAndLink& m_linking;
    CloudSyncWindows& m_windows;
    Alerts& m_alerts;
    const QString m_exampleDatabasePath;
    const QString m_pluralItemNoun;
};

} // namespace cv::document
