#pragma once

#include <QString>

namespace cv
{
class Alerts;
}

namespace cv::document
{

class DocumentOpening;
class SavePanel;
class UserDefaults;

// The New Database command: asks where, makes the package there and opens it in place of the
// open one. A failure is shown to the user and the open database stays open.
class NewDatabaseCommand
{
public:
    static constexpr char kRevisionKey[] = "kNimboraRevisionNumber";

    NewDatabaseCommand(SavePanel& panel, DocumentOpening& opening, Alerts& alerts,
                       UserDefaults& defaults);

    // `folder` is where the panel starts; `cloudRevision` is recorded once the database exists.
    bool newDocument(const QString& folder, const QString& cloudRevision);
    // The steps after the panel.
    bool createAt(const QString& chosenPath, const QString& cloudRevision);

private:
    SavePanel& m_panel;
    DocumentOpening& m_opening;
    Alerts& m_alerts;
    UserDefaults& m_defaults;
};

} // namespace cv::document
