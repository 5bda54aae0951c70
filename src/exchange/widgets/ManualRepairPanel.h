#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace cv::document
{
class UserDefaults;
}

namespace cv::exchange
{

// The manual repair panel of file-link repair: the base folder the missing files share and the
// folder to put in its place, typed or chosen with Browse. Accepted, it remembers the new folder
// for the next repair.
class ManualRepairPanel : public QDialog
{
    Q_OBJECT
public:
    static constexpr char kReplacePathKey[] = "kPreferencesUpdateFileLinksReplacePath";
    // Asks for a folder; empty when the user cancels.
    using FolderPanel = std::function<QString(QWidget* parent, const QString& start)>;

    ManualRepairPanel(const QString& currentBase, document::UserDefaults& defaults,
                      FolderPanel folderPanel, QWidget* parent);

    QString newBase() const;

private:
    void browse();
    void accept() override;

    document::UserDefaults& m_defaults;
    FolderPanel m_folderPanel;
    QLineEdit* m_newBase = nullptr;
};

} // namespace cv::exchange
