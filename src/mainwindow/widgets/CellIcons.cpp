/*
 * Picks the conversion by the variant's exact stored type, so an invalid value ends in the null
 * icon.
 */
#include "mainwindow/widgets/CellIcons.h"

#include <QImage>
#include <QPixmap>

namespace cv::mainwindow
{

QIcon cellIcon(const QVariant& value, const IconLookup& lookup)
{
    switch (value.typeId()) {
    case QMetaType::QIcon:
        return value.value<QIcon>();
    case QMetaType::QPixmap:
        return QIcon(value.value<QPixmap>());
    case QMetaType::QImage:
        return QIcon(QPixmap::fromImage(value.value<QImage>()));
    case QMetaType::QString: {
        const QString name = value.toString();
        // Calling an empty std::function throws, so a missing lookup is answered like an empty
        // name.
        return name.isEmpty() || !lookup ? QIcon() : lookup(name);
    }
    default:
        return {};
    }
}

} // namespace cv::mainwindow
