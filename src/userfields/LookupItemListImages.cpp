// The pictures of pick-list values: image and template image names, and the series backdrop
// well with its dropped pictures.

#include "userfields/LookupItemListController.h"

#include "document/UserDefaults.h"
#include "model/core/ClassInfo.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBLookupItem.h"
#include "model/entities/CoverPaths.h"
#include "userfields/PickListBackdrop.h"

#include <QImageReader>

namespace cv::userfields
{
namespace
{

// Only tags 1 and 2 name a stored picture field. Another tag, such as the backdrop's 5, gives an
// empty key, which setForSelection takes as nothing to write.
QString imageKeyOf(int tag)
{
    if (tag == 1)
        return QStringLiteral("Image");
    if (tag == 2)
        return QStringLiteral("TemplateImage");
    return {};
}

constexpr int kBackdropTag = 5;

} // namespace

// Writes the same text to each selected value through its wrapper: with three rows selected, all
// three get the one file name. An empty key returns before the signal, so an open panel is not
// made to read again for nothing.
void LookupItemListController::setForSelection(const QString& key, const QString& value)
{
    if (key.isEmpty())
        return;
    for (CBProxyLookupListItem* proxy : m_selection)
        proxy->setValueForKey(key, model::Value(value));
    emit panelValuesChanged();
}

void LookupItemListController::performDragDropOperation(const QString& path, int tag)
{
    setForSelection(imageKeyOf(tag), path);
    m_table.rearrange();
    emit selectionChangedHere();
}

// No path means that nothing was chosen, and the values keep their names. A path that is present
// but empty would be written.
void LookupItemListController::browseDidEnd(const std::optional<QString>& path, int tag)
{
    if (path)
        setForSelection(imageKeyOf(tag), *path);
    m_table.rearrange();
    emit selectionChangedHere();
}

void LookupItemListController::clearField(int tag)
{
    // An empty but non-null string is written here, unlike clearing the backdrop, which stores a
    // null value.
    setForSelection(imageKeyOf(tag), QString(""));
    m_table.rearrange();
    emit selectionChangedHere();
}

QString LookupItemListController::droppedImageFolder() const
{
    const QString own =
        m_services.defaults.stringValue(QStringLiteral("kPreferencesSaveImageFolder"));
    // Both conditions must hold: with the setting at 2 but no folder entered, pictures still go to
    // the database's image folder.
    if (m_services.defaults.intValue(QStringLiteral("kPreferencesSaveImageIn")) == 2 &&
        !own.isEmpty())
        return model::CoverPaths::expandTilde(own);
    return model::CoverPaths::expandTilde(m_services.imageFolder);
}

// Shows the stored picture without writing to the value. For an empty name only the path and the
// picture are cleared. The message and the bottom label keep their text, so a caller that wants
// "No image" shown sets it afterwards.
void LookupItemListController::loadComicSeriesBackdrop(const QString& stored)
{
    m_backdropPath = stored;
    if (stored.isEmpty()) {
        m_backdropImage = QImage();
        emit backdropChanged();
        return;
    }
    const QString path = model::pickListImagePath(stored, m_services.imageFolder);
    QImageReader reader(path);
    // Applies the orientation recorded in the file; without it a photo taken with the camera
    // turned would show on its side.
    reader.setAutoTransform(true);
    m_backdropImage = reader.read();
    if (m_backdropImage.isNull()) {
        m_backdropMessage = QStringLiteral("No image");
    } else {
        m_backdropMessage.clear();
        m_backdropBottomLabel = path;
    }
    emit backdropChanged();
}

void LookupItemListController::refreshBackdropFromSelection()
{
    if (m_selection.size() != 1)
        return;
    const model::CBItem& value = m_selection.back()->item();
    // Only a series itself has a backdrop well.
    if (value.classInfo().className() != u"CBSeries")
        return;
    const QString stored = value.valueForKey(u"Backdrop").toString();
    loadComicSeriesBackdrop(stored);
    // Loading an empty name has already signalled, but without setting the message, so a second
    // signal follows once the message is in place.
    if (stored.isEmpty()) {
        m_backdropMessage = QStringLiteral("No image");
        emit backdropChanged();
    }
}

void LookupItemListController::setComicSeriesBackdrop(const QString& path)
{
    // The panel's value comes first; without one, the value selected last takes the picture.
    CBProxyLookupListItem* proxy = m_currentSelectedItem
                                       ? m_currentSelectedItem
                                       : (m_selection.empty() ? nullptr : m_selection.back());
    if (!proxy)
        return;
    // A null path stores a null value, which is how clearComicSeriesBackdrop removes the picture.
    // An empty, non-null path would be stored as text.
    proxy->setValueForKey(QStringLiteral("Backdrop"),
                          path.isNull() ? model::Value() : model::Value(path));
    loadComicSeriesBackdrop(path);
}

void LookupItemListController::clearComicSeriesBackdrop()
{
    setComicSeriesBackdrop(QString());
    // These lines must follow setComicSeriesBackdrop, which leaves the message and label alone for
    // an empty path and returns early when there is no value to write to.
    m_backdropMessage = QStringLiteral("No image");
    m_backdropBottomLabel.clear();
    emit backdropChanged();
}

void LookupItemListController::didDroppedFile(const QString& path, int tag)
{
    if (m_services.defaults.intValue(QStringLiteral("kPreferencesDroppingCoverImage")) == 2) {
        // Linking a file where it lies is for box-set covers, which no list here has.
        return;
    }
    // The limit is 50 * 1024 * 1024, or 52,428,800 bytes. When no picture comes back, only the
    // backdrop well shows a message; drops with other tags end silently.
    const std::optional<QImage> image =
        PickListBackdrop::readDroppedFile(path, kMaxDroppedImageBytes);
    if (!image) {
        if (tag == kBackdropTag) {
            m_backdropMessage = QStringLiteral("No image");
            emit backdropChanged();
        }
        return;
    }
    didDroppedData(*image, tag);
}

void LookupItemListController::didDroppedData(const QImage& image, int tag)
{
    processDroppedImageData(image, tag);
}

// Ignores the picture; a product that accepts dropped pictures overrides this, and both
// didDroppedFile and didDroppedData end up here.
void LookupItemListController::processDroppedImageData(const QImage&, int)
{
}

} // namespace cv::userfields
