/*
 * Turns a dropped image file or image data into an item's front cover. A file goes through
 * dropFile(), which either applies the stored choice or parks the path in m_waitingFile until
 * choose() takes it. Copies end in dropImage(), links are set in apply(), and both report through
 * finish(), which saves and redraws.
 */
#include "mainwindow/drop/CoverDrop.h"

#include "document/UserDefaults.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CoverNames.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace cv::mainwindow
{

namespace
{

constexpr int kJpegQuality = 50;

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An image that failed to load is null and yields empty bytes, which dropImage() treats as a
    // failure.
    if (image.isNull() || !image.save(&buffer, "JPEG", kJpegQuality))
        return {};
    return bytes;
}

} // namespace

CoverDrop::CoverDrop(document::UserDefaults& defaults, Services services)
    : m_defaults(defaults)
    , m_services(std::move(services))
{
}

std::optional<QString> CoverDrop::droppedImageFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    const QString path = urls.constFirst().toLocalFile();
    // Only the name is checked here: "Cover.JPG" gives "jpg" and passes, whatever the file
    // contains.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"jpg" && suffix != u"jpeg" && suffix != u"png")
        return std::nullopt;
    return path;
}

std::optional<CoverDrop::Action> CoverDrop::storedAction() const
{
    // The numbers match the Action values that choose() writes; a missing or foreign setting falls
    // to the default and means ask.
    switch (m_defaults.value(QString::fromLatin1(kPreferencesDroppingCoverImage)).toInt()) {
    case 1:
        return Action::Copy;
    case 2:
        return Action::Link;
    default:
        return std::nullopt;
    }
}

bool CoverDrop::dropFile(model::CBCollectible* item, const QString& path)
{
    if (const std::optional<Action> action = storedAction())
        return apply(item, *action, path);
    m_waitingFile = path;
    return false;
}

bool CoverDrop::dropImage(model::CBCollectible* item, const QImage& image)
{
    if (!item)
        return false;
    const QByteArray jpeg = jpegOf(image);
    return finish(!jpeg.isEmpty() && item->saveDroppedCover(jpeg, model::CoverNames::FrontCover));
}

bool CoverDrop::choose(model::CBCollectible* item, Action action, bool remember)
{
    // Taking the path out first means a second answer finds no file and changes nothing.
    const QString path = std::exchange(m_waitingFile, QString());
    if (remember)
        m_defaults.setValue(QString::fromLatin1(kPreferencesDroppingCoverImage),
                            static_cast<int>(action));
    return !path.isEmpty() && apply(item, action, path);
}

bool CoverDrop::apply(model::CBCollectible* item, Action action, const QString& path)
{
    if (!item)
        return false;
    if (action == Action::Copy)
        return dropImage(item, QImage(path));
    // A linked cover is a change of the item like any other: it must reach the cloud copy too.
    item->setCover(path, QString(), model::CoverNames::FrontCover);
    item->setDirty(true);
    return finish(true);
}

bool CoverDrop::finish(bool changed)
{
    // A failed change is not saved, but the redraw below still runs.
    if (changed && m_services.save)
        m_services.save();
    if (m_services.refresh)
        m_services.refresh();
    return changed;
}

} // namespace cv::mainwindow
