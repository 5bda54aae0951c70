#pragma once

#include "model/xml/ComicReplyReader.h"
#include "online/CoverDownloadQueue.h"

#include <QList>
#include <QObject>
#include <QString>

namespace cv
{

class OnlineEnvironment;

namespace document
{
class UserDefaults;
}

// The covers a linked item takes from its match's details before the details are applied, as
// the update settings choose, downloaded one after another. The files belong to this object
// until finished() hands them over; a download stopped or dropped earlier leaves none behind.
class LinkUpdateCovers : public QObject
{
    Q_OBJECT
public:
    // What the item has now: an empty value counts as missing for the "only when missing"
    // setting.
    struct Current {
        QString frontCover;
        QString backCover;
        QString previewArt;
    };

    // The images an update takes: for each of front cover, back cover and preview art, setting
    // 0 never, 1 only when the item has none, any other value always; only web addresses.
    static QList<CoverDownloadJob> coversToUpdate(const QString& detailXML,
                                                  const document::UserDefaults& defaults,
                                                  const Current& current);

    explicit LinkUpdateCovers(OnlineEnvironment& environment, QObject* parent = nullptr);
    ~LinkUpdateCovers() override;

    // Downloads the jobs; finished() follows once, on a later turn of the event loop.
    void start(const QList<CoverDownloadJob>& jobs);

signals:
    // The downloaded files; an image that failed is left empty.
    void finished(const cv::model::DownloadedCovers& covers);
    // The status text of the image now being fetched.
    void statusChanged(const QString& text);

private:
    void onImageFinished(int coverType, const QString& filePath);

    CoverDownloadQueue m_queue;
    model::DownloadedCovers m_covers;
};

} // namespace cv
