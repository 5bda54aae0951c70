#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

// Keeps the document window's size and place between runs: restored when the window is set up
// for a database, stored shortly after the user moved or resized it, and when it is closed,
// hidden or goes. A stored place
// that no screen shows any more is not used. The window keeps it as a document part.
class WindowGeometry final : public QObject
{
    Q_OBJECT
public:
    static constexpr char kGeometryKey[] = "kPreferencesDocumentWindowGeometry";
    // A drag moves and resizes many times; the place is stored once it pauses.
    static constexpr int kStoreDelayMs = 500;

    WindowGeometry(QWidget& window, document::UserDefaults& defaults);
    ~WindowGeometry() override;

    void store();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();

    QWidget& m_window;
    document::UserDefaults& m_defaults;
    QTimer m_storeLater;
};

} // namespace cv::app
