/*
 * Paints a fixed-size card from the model's roles: box, cover, title, issue, logo, year and status
 * icon. The logo is looked up first, since its width decides where the year goes, and a static
 * layout step then places the parts relative to the card's corner. The cover comes from a shared
 * request object, asked for at the screen's pixel size on each paint. Texts are shortened through
 * caches that change inside the const paint methods.
 */
#include "mainwindow/widgets/covers/CardDelegate.h"

#include "mainwindow/ItemListRoles.h"
#include "mainwindow/covers/CoverRequests.h"
#include "mainwindow/covers/ShelfCard.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace cv
{

namespace
{

constexpr double kMargin = 8;
constexpr double kTextLeft = 70;
constexpr double kLogoHeight = 22;
constexpr double kStatusSide = 16;

const QColor kCardFill(230, 230, 230);     // white at 90 %
const QColor kSelectedFill(179, 179, 179); // white at 70 %
const QColor kCardBorder(160, 172, 184);
const QColor kTitleColour(30, 30, 30);
const QColor kDetailColour(80, 80, 80);

} // namespace

CardDelegate::CardDelegate(CoverRequests& covers, mainwindow::IconLookup lookup, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_covers(covers)
    , m_lookup(std::move(lookup))
{
}

CardDelegate::Layout CardDelegate::layout(const QSizeF& logoSize)
{
    Layout parts;
    const double width = kCardSize.width();
    const double height = kCardSize.height();
    // The half-unit inset centres the 1-wide border on pixel middles, so straight edges stay sharp
    // under antialiasing.
    parts.box = QRectF(0.5, 0.5, width - 1, height - 1);
    // 56 wide and 100 high: it ends at x = 64, which leaves 6 before the text column at 70.
    parts.cover = QRectF(kMargin, kMargin, kTextLeft - 2 * kMargin + 2, height - 2 * kMargin);
    // 250 - 70 - 8 - 16 - 4 = 152, so the title ends at 222, 4 short of the status icon at 226.
    // The issue line starts at 32, below the icon's end at 24, and may use the full 172.
    const double textWidth = width - kTextLeft - kMargin - kStatusSide - 4;
    parts.title = QRectF(kTextLeft, 10, textWidth, 18);
    parts.issue = QRectF(kTextLeft, 32, width - kTextLeft - kMargin, 16);
    std::optional<QRectF> logo;
    if (!logoSize.isEmpty()) {
        // At most 250 - 70 - 60 = 120 wide, so a broad logo leaves room for the year.
        const double logoWidth = std::min(logoSize.width(), width - kTextLeft - 60);
        logo = QRectF(kTextLeft, height - kMargin - kLogoHeight - 4, logoWidth, kLogoHeight);
        parts.publisherLogo = *logo;
    }
    const double yearX = ShelfCard::yearLabelX(logo);
    // Top 85 and height 16 put the year's middle at 93, the same as the logo's (82 + 11), so both
    // stand on one line.
    parts.year = QRectF(yearX, height - kMargin - kLogoHeight - 1, width - yearX - kMargin, 16);
    parts.statusIcon = QRectF(width - kMargin - kStatusSide, kMargin, kStatusSide, kStatusSide);
    return parts;
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return kCardSize;
}

QSizeF CardDelegate::logoSize(const QIcon& logo)
{
    if (logo.isNull())
        return {};
    // The box is as wide as the card, so for most shapes the height is the limit: a 100 by 44
    // pixmap comes out at 50 by 22.
    return logo.actualSize(QSize(kCardSize.width(), int(kLogoHeight)));
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const QIcon logo = mainwindow::cellIcon(index.data(mainwindow::PublisherLogoRole), m_lookup);
    const Layout parts = layout(logoSize(logo));
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    // Moves the origin to the card's corner, so the layout's rectangles can be used as they are
    // until `restore`.
    painter->translate(option.rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(parts.box, 5, 5);
    painter->fillPath(box, selected ? kSelectedFill : kCardFill);
    painter->setPen(QPen(kCardBorder, 1));
    painter->drawPath(box);

    paintCover(*painter, parts.cover, index);

    QFont titleFont = option.font;
    titleFont.setBold(true);
    QString title = index.data(mainwindow::CardTitleRole).toString();
    // Rows without a card title fall back to their display text.
    if (title.isEmpty())
        title = index.data(Qt::DisplayRole).toString();
    painter->setFont(titleFont);
    painter->setPen(kTitleColour);
    // Bold titles have a cache of their own, apart from the regular texts in `paintText`.
    const QString elidedTitle = m_titles.elided(title, int(parts.title.width()), titleFont);
    painter->drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter, elidedTitle);

    const QString issue = index.data(mainwindow::CardIssueRole).toString();
    if (!issue.isEmpty())
        paintText(*painter, parts.issue, QLatin1Char('#') + issue, option.font, kDetailColour);
    if (!logo.isNull())
        logo.paint(painter, parts.publisherLogo.toRect(), Qt::AlignLeft | Qt::AlignVCenter);
    paintText(*painter, parts.year, index.data(mainwindow::CardYearRole).toString(), option.font,
              kDetailColour);

    const QIcon status = mainwindow::cellIcon(index.data(mainwindow::StatusIconRole), m_lookup);
    if (!status.isNull())
        status.paint(painter, parts.statusIcon.toRect());
    painter->restore();
}

void CardDelegate::paintText(QPainter& painter, const QRectF& area, const QString& text,
                             const QFont& font, const QColor& colour) const
{
    if (text.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     m_texts.elided(text, int(area.width()), font));
}

void CardDelegate::paintCover(QPainter& painter, const QRectF& area, const QModelIndex& index) const
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    // In device pixels, rounded up so the pixmap is not asked for too small: 56 by 100 at a ratio
    // of 1.5 asks for 84 by 150.
    const QSize request(int(std::ceil(area.width() * ratio)),
                        int(std::ceil(area.height() * ratio)));
    const CoverRequests::Cover cover =
        m_covers.cover(index.row(), index.data(mainwindow::CoverPathRole).toString(), request);
    // Without a pixmap the cover's area just keeps the card's fill.
    if (cover.pixmap.isNull())
        return;
    // Fitted and standing at the bottom of its area, as a book on a shelf.
    const QSizeF fitted = QSizeF(cover.pixmap.size()).scaled(area.size(), Qt::KeepAspectRatio);
    // A 200 by 300 cover scales to 56 by 84. It starts at x = 8 and y = 108 - 84 = 24, with the
    // free space above it.
    const QRectF target(area.x() + (area.width() - fitted.width()) / 2,
                        area.bottom() - fitted.height(), fitted.width(), fitted.height());
    // Stays on until `paint` restores the painter, so it also applies to the logo and status icon
    // drawn later.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The shadow goes first, so the cover hides all but a strip of 1.5 at the right and bottom. A
    // pixmap not yet marked ready gets none.
    if (cover.ready)
        painter.fillRect(target.translated(1.5, 1.5), QColor(0, 0, 0, 60));
    painter.drawPixmap(target, cover.pixmap, QRectF(cover.pixmap.rect()));
}

} // namespace cv

#include "moc_CardDelegate.cpp"
