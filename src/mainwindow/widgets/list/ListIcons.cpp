#include "mainwindow/widgets/list/ListIcons.h"

#include "model/entities/ValueTransformers.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <array>
#include <memory>

namespace cv::mainwindow
{

namespace
{

// Not in collection, wanted, in collection, for sale, on order: the statuses 0 to 4.
constexpr std::array<QRgb, 5> kStatusColours{0xffb0b0b0, 0xff3b82f6, 0xff22c55e, 0xffef4444,
                                             0xfff59e0b};

QIcon statusDot(int status)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kStatusColours[size_t(status)]));
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    return QIcon(pixmap);
}

QIcon lookup(const QString& name)
{
    const QStyle* style = QApplication::style();
    if (name == QLatin1String("folder"))
        return style->standardIcon(QStyle::SP_DirIcon);
    if (name == QLatin1String("record"))
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (name == QLatin1String("icon_home.png"))
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    if (name.startsWith(model::TransformerIcons::kStatusPrefix)) {
        bool ok = false;
        const int status = name.mid(model::TransformerIcons::kStatusPrefix.size(), 1).toInt(&ok);
        if (ok && status >= 0 && status < int(kStatusColours.size()))
            return statusDot(status);
        return {};
    }
    return QIcon::fromTheme(name);
}

// Names are few, rows many: every painted cell asks, and a style's standard icon is read from
// its image file on each request. Past this many names the remembered ones are dropped.
constexpr qsizetype kRememberedIcons = 256;

} // namespace

IconLookup listIconLookup()
{
    auto remembered = std::make_shared<QHash<QString, QIcon>>();
    return [remembered](const QString& name) {
        const auto found = remembered->constFind(name);
        if (found != remembered->constEnd())
            return *found;
        if (remembered->size() >= kRememberedIcons)
            remembered->clear();
        return *remembered->insert(name, lookup(name));
    };
}

} // namespace cv::mainwindow
