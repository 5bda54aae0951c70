#pragma once

#include "ui/CBWindowController.h"

#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QSize>

#include <chrono>

class QLabel;
class QNetworkAccessManager;

namespace cv
{

// An enlarged view of a cover image, sized to fit the visible area of the screen. A file path
// (also written as "file://" with "%20" for spaces) is read at once; an http or https address is
// fetched in the background with a time-out and a size limit, and the image shows when it
// arrives. Any other kind of address is refused. What cannot be read shows a placeholder and
// leaves the window's size alone.
class CBImagePopupController : public CBWindowController
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    static constexpr qint64 kDefaultMaxBytes = 32 * 1024 * 1024;

    explicit CBImagePopupController(QWidget* parent = nullptr);
    ~CBImagePopupController() override;

    // Shows the image at `source`; an empty text does nothing.
    void showImage(const QString& source);

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setMaxBytes(qint64 maxBytes) { m_maxBytes = maxBytes; }

    // The image shown, null while loading and after a failure.
    QImage image() const { return m_image; }
    // The size the image is shown at.
    QSize imageSize() const;
    bool isLoading() const { return m_reply != nullptr; }

signals:
    // The image at the last source was shown (true) or could not be read (false).
    void imageFinished(bool shown);

private:
    void fetch(const QUrl& url);
    void onReplyFinished(QNetworkReply* reply);
    void present(const QImage& image);
    void showPlaceholder();
    void abortFetch();

    QLabel* m_view;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QImage m_image;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    qint64 m_maxBytes = kDefaultMaxBytes;
};

} // namespace cv
