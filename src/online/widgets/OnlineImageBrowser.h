#pragma once

#include "folders/widgets/TextBrowserDetailsView.h"

#include <QCache>
#include <QImage>
#include <QSet>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace cv
{

// A details view for pages about results of the online database: their covers are addresses on
// the database's image host, which a text browser never loads by itself. Each such picture is
// fetched once, in the background, and the page is laid out again when it arrives; until then,
// or when it cannot be had, the picture's place stays empty. Local files load as before.
class OnlineImageBrowser : public TextBrowserDetailsView
{
    Q_OBJECT

public:
    explicit OnlineImageBrowser(QWidget* parent = nullptr);
    ~OnlineImageBrowser() override;

    QVariant loadResource(int type, const QUrl& name) override;

    // Whether `url` is an address this view fetches: http or https only.
    static bool isOnlineAddress(const QUrl& url);

private:
    void fetch(const QUrl& url);
    void fetched(QNetworkReply* reply, const QUrl& url);

    QNetworkAccessManager* m_network = nullptr;
    // The pictures seen lately, by address; one page shows a few.
    QCache<QUrl, QImage> m_images;
    QSet<QUrl> m_pending;
};

} // namespace cv
