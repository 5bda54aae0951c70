#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVideoWidget;

namespace cv::scanners
{

class WebcamController;

// "WebcamScanner": the live picture of the chosen camera with a menu of the cameras, and an
// advanced panel with a second picture and the camera's details. The close button stops the
// camera at once.
class CBWebcamScannerController final : public QDialog
{
    Q_OBJECT
public:
    // `showHelp` opens the webcam help page; the controller must outlive the window.
    CBWebcamScannerController(WebcamController& controller, std::function<void()> showHelp,
                              QWidget* parent = nullptr);
    ~CBWebcamScannerController() override;

    void showAdvancedPanel();
    QComboBox* devicesButton() const { return m_devices; }
    QPushButton* closeButton() const { return m_close; }
    QDialog* advancedPanel() const { return m_advanced; }
    QString infoText() const;
    QLabel* noCameraLabel() const { return m_noCamera; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void followSession();
    void updateInfoView();

    WebcamController& m_controller;
    QComboBox* m_devices;
    QVideoWidget* m_cameraView;
    QLabel* m_noCamera;
    QLineEdit* m_barcodeField;
    QPushButton* m_close;
    QPointer<QDialog> m_advanced;
    QVideoWidget* m_snapView = nullptr;
    QPlainTextEdit* m_infoView = nullptr;
    QMetaObject::Connection m_frames;
    QMetaObject::Connection m_snapFrames;
};

} // namespace cv::scanners
