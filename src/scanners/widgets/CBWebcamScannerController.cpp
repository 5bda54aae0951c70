/*
 * Shows the selected camera's picture and passes the user's choices to the WebcamController, which
 * holds the session. A row picked in the menu goes to selectDevice(); when the controller reports
 * sessionChanged, followSession() rewires the frames from the session's sink to the views and
 * refreshes the details. The advanced panel is built on first request and fed by the same
 * followSession(). Closing the window stops the camera, and the destructor ends the session.
 */
#include "scanners/widgets/CBWebcamScannerController.h"

#include "scanners/WebcamController.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace cv::scanners
{

CBWebcamScannerController::CBWebcamScannerController(WebcamController& controller,
                                                     std::function<void()> showHelp,
                                                     QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_devices(new QComboBox(this))
    , m_cameraView(new QVideoWidget(this))
    , m_noCamera(new QLabel(tr("No camera found"), this))
    , m_barcodeField(new QLineEdit(QStringLiteral("1234567"), this))
    , m_close(new QPushButton(tr("Close"), this))
{
    setObjectName(QStringLiteral("WebcamScanner"));
    setWindowTitle(tr("Webcam"));
    m_devices->setObjectName(QStringLiteral("devicesButton"));
    m_devices->addItems(m_controller.devicesNames());
    m_devices->setPlaceholderText(tr("No camera found"));
    m_cameraView->setMinimumSize(320, 240);
    m_cameraView->setStyleSheet(QStringLiteral("background: black"));
    m_noCamera->setObjectName(QStringLiteral("noCameraLabel"));
    m_noCamera->setAlignment(Qt::AlignCenter);
    m_noCamera->setMinimumSize(320, 240);
    m_noCamera->hide();
    m_barcodeField->setObjectName(QStringLiteral("barcodeField"));
    m_barcodeField->setReadOnly(true);
    auto* advanced = new QPushButton(tr("Advanced..."), this);
    auto* help = new QPushButton(tr("Help"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_devices, 1);
    top->addWidget(advanced);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_barcodeField, 1);
    bottom->addWidget(help);
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_cameraView, 1);
    layout->addWidget(m_noCamera, 1);
    layout->addLayout(bottom);

    // Connected after addItems(), because filling an empty combo box moves its index from -1 to 0
    // and would already select a camera. The constructor's last line does that instead, once
    // sessionChanged is connected and the first session can be followed.
    connect(m_devices, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_controller.selectDevice(index); });
    connect(&m_controller, &WebcamController::sessionChanged, this,
            &CBWebcamScannerController::followSession);
    connect(advanced, &QPushButton::clicked, this, &CBWebcamScannerController::showAdvancedPanel);
    if (showHelp)
        connect(help, &QPushButton::clicked, this, [showHelp] { showHelp(); });
    else
        help->hide();
    // Takes the same steps as closeEvent(): the camera stops first, then the panel goes, so no
    // second window stays behind with a frozen picture.
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_controller.redButtonClicked();
        if (m_advanced)
            m_advanced->close();
        reject();
    });
    // The first camera starts as the window opens; without one nothing does.
    m_controller.selectDevice(m_devices->currentIndex());
}

// Ends the session also when the window is destroyed without having been closed. The controller is
// held by reference and is still called here.
CBWebcamScannerController::~CBWebcamScannerController()
{
    m_controller.quitVideoSession();
}

void CBWebcamScannerController::closeEvent(QCloseEvent* event)
{
    m_controller.redButtonClicked();
    if (m_advanced)
        m_advanced->close();
    QDialog::closeEvent(event);
}

// Runs for a new session and again when the advanced panel opens, so it must bear being repeated
// for the same session. Dropping both old connections first keeps a view from receiving every
// frame twice; disconnecting an empty handle does nothing.
void CBWebcamScannerController::followSession()
{
    disconnect(m_frames);
    disconnect(m_snapFrames);
    CaptureSession* session = m_controller.session();
    // Without a camera the picture would stay black: the window says why instead.
    m_cameraView->setVisible(session != nullptr);
    m_noCamera->setVisible(session == nullptr);
    // previewSource() is a plain QObject, so the cast yields null for a source that is no
    // QVideoSink, and no frames are connected. One sink feeds both views, so the panel needs no
    // second capture.
    if (auto* sink = session ? qobject_cast<QVideoSink*>(session->previewSource()) : nullptr) {
        m_frames = connect(sink, &QVideoSink::videoFrameChanged, m_cameraView->videoSink(),
                           &QVideoSink::setVideoFrame);
        if (m_snapView)
            m_snapFrames = connect(sink, &QVideoSink::videoFrameChanged, m_snapView->videoSink(),
                                   &QVideoSink::setVideoFrame);
    }
    updateInfoView();
}

void CBWebcamScannerController::showAdvancedPanel()
{
    // The panel is built once; closing it merely hides it, and later calls show it again.
    if (!m_advanced) {
        m_advanced = new QDialog(this);
        m_advanced->setObjectName(QStringLiteral("advancedPanel"));
        m_advanced->setWindowTitle(tr("Webcam Details"));
        m_snapView = new QVideoWidget(m_advanced);
        m_snapView->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_snapView->setMinimumSize(480, 360);
        m_infoView = new QPlainTextEdit(m_advanced);
        m_infoView->setReadOnly(true);
        auto* layout = new QHBoxLayout(m_advanced);
        layout->addWidget(m_snapView, 2);
        layout->addWidget(m_infoView, 1);
    }
    m_advanced->show();
    m_advanced->raise();
    // Has to come after the panel is built: followSession() connects m_snapView and fills
    // m_infoView only if they exist.
    followSession();
}

void CBWebcamScannerController::updateInfoView()
{
    if (m_infoView)
        m_infoView->setPlainText(m_controller.infoText());
}

// Answers the text the panel displays, which is empty until the panel was first opened.
QString CBWebcamScannerController::infoText() const
{
    return m_infoView ? m_infoView->toPlainText() : QString();
}

} // namespace cv::scanners

#include "moc_CBWebcamScannerController.cpp"
