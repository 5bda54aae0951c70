/*
 * Builds a fixed-size About window from labels in a grid, with a picture painted in code. The
 * constructor picks the version to show, fills the labels and lays them out. Nothing is updated
 * afterwards, so the title, version and picture stay as they were at construction.
 */
#include "ui/CBAboutWindowController.h"

#include "foundation/ProductNames.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace cv
{

namespace
{

// Side of the square picture in logical units; the drawing coordinates below assume 128.
constexpr int kPictureSize = 128;

// The About picture: a speech balloon on a coloured tile, drawn here so that no image file is
// needed.
QPixmap aboutPicture(qreal devicePixelRatio)
{
    // The pixmap gets real pixels for the screen, 256 by 256 at a ratio of 2. Setting the ratio on
    // it lets the painter go on using 0 to 128 coordinates.
    QPixmap picture(QSize(kPictureSize, kPictureSize) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the tile leaves a margin and rounded corners
    // uncovered.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient tile(0, 0, 0, kPictureSize);
    tile.setColorAt(0, QColor(0xe8, 0x4a, 0x3c));
    tile.setColorAt(1, QColor(0xa8, 0x1e, 0x2e));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(4, 4, kPictureSize - 8, kPictureSize - 8), 22, 22);

    QPainterPath balloon;
    balloon.addEllipse(QRectF(20, 24, 88, 62));
    // Two corners of the tail lie inside the ellipse and the third, at 30,104, sticks out below
    // it.
    QPainterPath tail;
    tail.moveTo(42, 78);
    tail.lineTo(30, 104);
    tail.lineTo(62, 82);
    tail.closeSubpath();
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 3));
    // Uniting the shapes gives one outline; drawn separately, a dark line would cross the place
    // where the tail joins the balloon.
    painter.drawPath(balloon.united(tail));

    QFont letters = painter.font();
    letters.setBold(true);
    letters.setPixelSize(30);
    painter.setFont(letters);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    // Centred in the ellipse's rectangle, not the tile's, so the letters sit in the balloon.
    painter.drawText(QRectF(20, 24, 88, 62), Qt::AlignCenter, QStringLiteral("CV"));
    return picture;
}

} // namespace

CBAboutWindowController::CBAboutWindowController(QWidget* parent, const QVersionNumber& version)
    : CBWindowController(parent)
    , m_title(new QLabel(ProductNames::applicationLongName(), this))
    , m_version(new QLabel(this))
    , m_image(new QLabel(this))
{
    // A null version has no segments at all, so an explicit 0 counts as given and is shown as
    // such.
    const QVersionNumber shown =
        version.isNull() ? QVersionNumber::fromString(QCoreApplication::applicationVersion())
                         : version;
    setWindowTitle(tr("About %1").arg(ProductNames::applicationLongName()));

    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    m_title->setFont(titleFont);
    m_version->setText(versionText(shown));
    // Drawn once, at the pixel ratio the window has during construction.
    m_image->setPixmap(aboutPicture(devicePixelRatioF()));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setHorizontalSpacing(20);
    // The picture spans three rows. Only two hold text; the empty third takes the spare height,
    // which keeps the text at the top.
    layout->addWidget(m_image, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1, 1, 2, Qt::AlignBottom);
    layout->addWidget(new QLabel(tr("Version"), this), 1, 1, Qt::AlignTop);
    layout->addWidget(m_version, 1, 2, Qt::AlignTop | Qt::AlignLeft);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CBAboutWindowController::versionText(const QVersionNumber& version)
{
    // The major number is left out on purpose of the format, and segments the version lacks read
    // as 0.
    return QStringLiteral(".%1.%2").arg(version.minorVersion()).arg(version.microVersion());
}

} // namespace cv

#include "moc_CBAboutWindowController.cpp"
