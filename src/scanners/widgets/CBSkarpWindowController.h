#pragma once

#include "model/core/ObserverHandle.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cv::model
{
class NotificationCenter;
}

namespace cv::scanners
{

class CBSettingsManager;
class CBXMPP;

// "SkarpScanner", the phone link window: the link status with its icon, the Skarp ID the user
// copies from the phone app (stored or cleared with one button), and buttons that connect and
// disconnect the link. Storing an ID neither connects nor disconnects.
class CBSkarpWindowController final : public QDialog
{
    Q_OBJECT
public:
    // `openWebsite` opens the phone app's page; all references must outlive the window.
    CBSkarpWindowController(CBXMPP& client, CBSettingsManager& settings,
                            model::NotificationCenter& notifications,
                            std::function<void()> openWebsite, QWidget* parent = nullptr);
    ~CBSkarpWindowController() override;

    void updateUIWithStatus(int status);
    void saveIDClicked();

    QString skarpID() const;
    bool hasSkarpID() const { return m_hasSkarpID; }
    QString applyButtonText() const;
    QString connectionStatus() const;
    QString statusIcon() const { return m_icon; }
    bool scanEnabled() const { return m_scanEnabled; }

    QLineEdit* idField() const { return m_idField; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* disconnectButton() const { return m_disconnect; }

private:
    void setApplyState(bool hasID);

    CBXMPP& m_client;
    CBSettingsManager& m_settings;
    QLabel* m_statusImage;
    QLabel* m_statusText;
    QLineEdit* m_idField;
    QPushButton* m_apply;
    QPushButton* m_connect;
    QPushButton* m_disconnect;
    QString m_icon;
    bool m_hasSkarpID = false;
    bool m_scanEnabled = false;
    model::ObserverHandle m_statusObserver;
};

} // namespace cv::scanners
