/*
 * Draws a row of covers in perspective around m_position, a fractional row number, and turns keys,
 * wheel and clicks into a new current row. A new current row starts m_slide, whose values move
 * m_position and cause repaints until it rests on that row. A paint works out the rows near the
 * position, takes their pixmaps from the cache or leaves tickets for those not there yet, and
 * keeps the drawn outlines for later clicks. A cover that arrives gives up its ticket and causes a
 * repaint that finds it in the cache. Tickets are kept by row, so changed rows, a new role and a
 * new cache drop them all.
 */
#include "mainwindow/widgets/covers/CoverFlowView.h"

#include "mainwindow/widgets/covers/PaintBands.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace cv
{

namespace
{

constexpr int kSlideMs = 300;
// The turn is complete one whole cover away from the centre and grows evenly up to there: half a
// cover away it is 31 degrees.
constexpr double kTurnDegrees = 62.0;
constexpr double kSideScale = 0.85;
// Covers are asked from the cache in steps of this many pixels, so resizing the window by a few
// pixels does not decode every cover again.
constexpr int kRequestStep = 32;
// The reflection below a cover: its height as a share of the cover's, and its opacity at the top.
constexpr double kReflectionShare = 0.5;
constexpr int kReflectionAlpha = 80;
// Enough cards for the covers on screen and those a slide brings in.
constexpr int kCards = 4 * CoverFlowView::kSideCovers;

const QColor kBackgroundTop(46, 50, 58);
const QColor kBackgroundBottom(0, 0, 0);

// An empty size, as a null pixmap has, gets the whole box, so the plain rectangle drawn in its
// place is full size. Otherwise the proportions are kept, and small images grow too: 600 x 300 in
// a box of 200 x 200 becomes 200 x 100.
QSize fitted(const QSize& image, const QSize& box)
{
    if (image.isEmpty())
        return box;
    return image.scaled(box, Qt::KeepAspectRatio);
}

} // namespace

// The card cache holds 24 cards, since they are inserted at the default cost of 1. At most 14
// covers show at a time.
CoverFlowView::CoverFlowView(QWidget* parent)
    : QWidget(parent)
    , m_cards(kCards)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt then leaves the old contents in place before a paint, so paintEvent has to cover the
    // whole area itself, which its background fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
    // The cover at rest is drawn once more, smoothly.
    connect(&m_slide, &QVariantAnimation::finished, this, qOverload<>(&QWidget::update));
}

// The cache is not owned and may live on, so it is told that the covers still awaited here are no
// longer wanted.
CoverFlowView::~CoverFlowView()
{
    dropAllTickets();
}

QSize CoverFlowView::sizeHint() const
{
    return {720, 360};
}

void CoverFlowView::setModel(QAbstractItemModel* model)
{
    if (model == m_model)
        return;
    for (const auto& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (m_model) {
        const auto rowsChanged = [this] { onRowsChanged(); };
        m_modelConnections = {
            connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged),
            connect(m_model, &QAbstractItemModel::rowsInserted, this, rowsChanged),
            connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsChanged),
            connect(m_model, &QAbstractItemModel::rowsMoved, this, rowsChanged),
            connect(m_model, &QAbstractItemModel::layoutChanged, this, rowsChanged),
            connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { update(); }),
            connect(m_model, &QObject::destroyed, this, rowsChanged),
        };
    }
    // Forgetting the old row makes onRowsChanged() start a model with rows at row 0 and announce
    // it, whatever row was current before.
    m_current = -1;
    m_position = 0;
    onRowsChanged();
}

void CoverFlowView::setCoverCache(CoverCache* cache)
{
    if (cache == m_cache)
        return;
    // Must come before m_cache changes, as the tickets belong to the old cache and are dropped
    // there.
    dropAllTickets();
    if (m_cache)
        disconnect(m_cache, nullptr, this, nullptr);
    m_cache = cache;
    if (m_cache) {
        connect(m_cache, &CoverCache::coverReady, this,
                [this](CoverCache::Ticket ticket) { onCoverArrived(ticket); });
        // A failure takes the same way as a success: the repaint finds the path marked as failed,
        // shows the placeholder and does not ask again.
        connect(m_cache, &CoverCache::coverFailed, this,
                [this](CoverCache::Ticket ticket) { onCoverArrived(ticket); });
    }
    update();
}

void CoverFlowView::setCoverRole(int role)
{
    m_coverRole = role;
    // The open tickets are for paths of the old role, and while a row has a ticket coverFor() asks
    // for nothing new.
    dropAllTickets();
    update();
}

void CoverFlowView::setTitleRole(int role)
{
    m_titleRole = role;
    update();
}

// Counts top-level rows. The pointer turns null when the model is destroyed, so this is also the
// guard that keeps painting and keys away from a missing model.
int CoverFlowView::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

void CoverFlowView::setCurrentIndex(int row)
{
    if (row < 0 || row >= rowCount() || row == m_current)
        return;
    // The current row changes at once and m_position follows during the slide. The title and
    // further key presses therefore go by the target, not by the cover passing the centre.
    m_current = row;
    if (isVisible()) {
        // A long jump slides over the last few covers only, instead of flashing past thousands.
        const double reach = 2.0 * kSideCovers;
        // Starts from where the covers stand, so a key pressed during a slide carries on without a
        // jump. From position 0 to row 500 the slide starts at 488, 12 covers short of its end.
        const double from = std::clamp(m_position, row - reach, row + reach);
        m_slide.stop();
        m_slide.setStartValue(from);
        m_slide.setEndValue(double(row));
        m_slide.start();
    } else {
        // Nobody sees a hidden view slide, so it goes straight to the row.
        m_position = row;
    }
    emit currentIndexChanged(row);
    update();
}

// Keeps the row number, not the item: rows inserted above leave the same number current, now for
// another item. With 10 rows and row 9 current, removing three makes row 6 current and announces
// it. An empty model is tested first because std::clamp needs its upper bound not to be below the
// lower one.
void CoverFlowView::onRowsChanged()
{
    dropAllTickets();
    m_slide.stop();
    const int count = rowCount();
    const int previous = m_current;
    m_current = count == 0 ? -1 : std::clamp(m_current, 0, count - 1);
    m_position = std::max(m_current, 0);
    if (m_current != previous)
        emit currentIndexChanged(m_current);
    update();
}

// The square that covers are fitted into. At the size hint of 720 x 360 its side is 198, the
// smaller of 198 and 216; the lower limit of 16 keeps it from vanishing in a tiny window.
QSize CoverFlowView::coverBox() const
{
    const int side = int(std::min(height() * 0.55, width() * 0.3));
    return {std::max(side, 16), std::max(side, 16)};
}

QList<CoverFlowView::Placement> CoverFlowView::placements() const
{
    QList<Placement> result;
    const int count = rowCount();
    if (count == 0)
        return result;
    // At rest on row 10 this gives rows 4 to 16. At 10.4 it gives 4 to 17, so that the cover about
    // to come in is there already.
    const int first = std::max(0, int(std::floor(m_position)) - kSideCovers);
    const int last = std::min(count - 1, int(std::ceil(m_position)) + kSideCovers);
    for (int row = first; row <= last; ++row)
        result.append({row, row - m_position});
    // The far covers first, so the nearer ones overlap them.
    std::stable_sort(result.begin(), result.end(), [](const Placement& a, const Placement& b) {
        return std::abs(a.offset) > std::abs(b.offset);
    });
    return result;
}

// Looks in the cache at every paint and asks for a cover at most once while its ticket is open.
// The model is used without a test, since the rows come from placements(), which is empty without
// a model.
QPixmap CoverFlowView::coverFor(int row, const QSize& box)
{
    if (!m_cache)
        return {};
    // In device pixels, so that covers stay sharp on high-density screens.
    const QSize pixels = (QSizeF(box) * devicePixelRatioF()).toSize();
    // Rounds up, so a cover is not asked for smaller than it is drawn: a box of 198 at a pixel
    // ratio of 1.5 needs 297 pixels and asks for 320.
    const QSize request((pixels.width() + kRequestStep - 1) / kRequestStep * kRequestStep,
                        (pixels.height() + kRequestStep - 1) / kRequestStep * kRequestStep);
    const QString path = m_model->index(row, 0).data(m_coverRole).toString();
    if (!path.isEmpty()) {
        if (auto pixmap = m_cache->cached(path, request))
            return *pixmap;
        // A ticket for an earlier size also holds back a new request. When it arrives, the repaint
        // looks again with the present size and asks then.
        if (!m_tickets.contains(row) && !m_cache->hasFailed(path, request))
            m_tickets.insert(row, m_cache->request(path, request));
    }
    // Stands in for a row without a path, a cover still awaited and one that failed.
    return m_cache->placeholder(request);
}

void CoverFlowView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Smooth scaling costs several times as much per frame: only a cover at rest gets it.
    const bool sliding = m_slide.state() == QAbstractAnimation::Running;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, !sliding);

    // Each cover is looked up once a frame, however many bands it is painted in.
    const QSize box = coverBox();
    QList<ShownCover> shown;
    for (const Placement& placement : placements()) {
        const QPixmap pixmap = coverFor(placement.row, box);
        shown.append({placement, pixmap, pixmap.isNull() ? QPixmap() : cardFor(pixmap)});
    }
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, kBackgroundTop);
    // Full black is reached a little above the line the covers stand on, at 0.68 of the height, so
    // the reflections fade into black.
    background.setColorAt(0.62, kBackgroundBottom);
    paintInBands(painter, event->rect(), kShapeBandRows, [&] {
        painter.fillRect(rect(), background);
        // Cleared inside the painting function, which may run for several bands in one frame;
        // otherwise the list would hold the same covers several times.
        m_hitAreas.clear();
        for (const ShownCover& cover : std::as_const(shown))
            paintCover(painter, cover, box);
        paintTitle(painter, box);
    });
    // Without covers there is no smallest or largest row to read below.
    if (shown.isEmpty())
        return;
    // The covers are sorted by distance, not by row: at position 10 the list starts with rows 4
    // and 16 and ends with 10. The range has to be searched for before tickets outside it can be
    // dropped.
    const auto [first, last] = std::minmax_element(
        shown.cbegin(), shown.cend(),
        [](const ShownCover& a, const ShownCover& b) { return a.placement.row < b.placement.row; });
    keepTicketsWithin(first->placement.row, last->placement.row);
}

QPixmap CoverFlowView::cardFor(const QPixmap& cover)
{
    // Handed out as a copy, which shares its data with the cached one; a later insert may push the
    // cached pixmap out and delete it.
    if (const QPixmap* card = m_cards.object(cover.cacheKey()))
        return *card;
    // A cover 320 high gets a reflection of 160 and a card of 480.
    const int reflection = int(cover.height() * kReflectionShare);
    QImage image(cover.width(), cover.height() + reflection, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QLinearGradient fade(0, cover.height(), 0, image.height());
    fade.setColorAt(0, QColor(0, 0, 0, kReflectionAlpha));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    QPainter painter(&image);
    paintInBands(painter, image.rect(), kShapeBandRows, [&] {
        painter.drawPixmap(0, 0, cover);
        painter.save();
        // Mirrors the cover about its bottom edge, as y becomes twice the height minus y. With a
        // height of 320, the bottom edge stays at 320 and the cover's middle, 160, lands at 480,
        // the end of the card.
        painter.translate(0, 2.0 * cover.height());
        painter.scale(1, -1);
        painter.drawPixmap(0, 0, cover);
        painter.restore();
        // Multiplies what is already painted by the alpha of the fade, from 80 of 255 down to
        // none. The fill starts below the cover, so the cover itself keeps its full strength.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(0, cover.height(), image.width(), reflection, fade);
    });
    // The painter has to let go of the image before the image is moved away.
    painter.end();
    auto* card = new QPixmap(QPixmap::fromImage(std::move(image)));
    // The cache takes ownership and would delete at once a card costing more than its limit. At a
    // cost of 1 out of 24 the card stays, so it can still be read on the next line.
    m_cards.insert(cover.cacheKey(), card);
    return *card;
}

void CoverFlowView::paintCover(QPainter& painter, const ShownCover& shown, const QSize& box)
{
    const Placement& placement = shown.placement;
    const double distance = std::abs(placement.offset);
    // Runs from 0 at the centre to 1 one cover away and stays there. Turn, size and shade all
    // follow it, so they change together while a cover passes the centre.
    const double near = std::min(distance, 1.0);
    const double side = placement.offset < 0 ? -1.0 : 1.0;
    const double centreGap = box.width() * 0.78;
    const double sideGap = box.width() * 0.28;
    // The first step away from the centre is wider than the others, to give the facing cover room.
    // With a box 200 wide, offset 1 lies 156 pixels from the middle and offset 3 lies 156 + 2 * 56
    // = 268.
    const double x =
        width() / 2.0 + side * (centreGap * near + sideGap * std::max(distance - 1, 0.0));
    const double baseline = height() * 0.68;

    const QPixmap& pixmap = shown.pixmap;
    const QSize size = fitted(pixmap.size(), box);
    // The origin is the middle of the bottom edge, so covers turn about their own upright axis,
    // shrink towards the baseline and stand on one line whatever their height.
    const QRectF cover(-size.width() / 2.0, -size.height(), size.width(), size.height());

    QTransform transform;
    transform.translate(x, baseline);
    // The steps apply to a point in reverse order: scaled, then turned, then moved into place. The
    // sign makes the two sides mirror each other.
    transform.rotate(-side * kTurnDegrees * near, Qt::YAxis);
    const double scale = 1.0 - (1.0 - kSideScale) * near;
    transform.scale(scale, scale);
    painter.setTransform(transform);

    if (pixmap.isNull()) {
        painter.fillRect(cover, QColor(90, 96, 106));
    } else {
        const QPixmap& card = shown.card;
        // Stretched by the card's share of reflection, for example 480 / 320, so that the cover
        // part fills its rectangle exactly and the reflection hangs below the baseline.
        const QRectF target(cover.left(), cover.top(), cover.width(),
                            cover.height() * card.height() / pixmap.height());
        painter.drawPixmap(target, card, card.rect());
        // Covers turned away catch less light.
        if (near > 0)
            painter.fillRect(target, QColor(0, 0, 0, int(110 * near)));
    }
    painter.resetTransform();
    // The outline leaves out the reflection, so a click there does not count for this cover.
    m_hitAreas.append({placement.row, transform.map(QPolygonF(cover))});
}

void CoverFlowView::paintTitle(QPainter& painter, const QSize& box)
{
    if (m_current < 0)
        return;
    const QString title = m_model->index(m_current, 0).data(m_titleRole).toString();
    if (title.isEmpty())
        return;
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // A quarter of the box below the baseline, over the reflections. At 720 x 360 this is 294.
    const QRect area(0, int(height() * 0.68 + box.height() * 0.25), width(),
                     painter.fontMetrics().height() + 4);
    const QString elided = painter.fontMetrics().elidedText(title, Qt::ElideRight, width() - 20);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, elided);
}

void CoverFlowView::keepTicketsWithin(int first, int last)
{
    for (auto it = m_tickets.begin(); it != m_tickets.end();) {
        if (it.key() < first || it.key() > last) {
            if (m_cache)
                m_cache->drop(it.value());
            // erase() gives the next entry, so the iterator advances in one branch or the other,
            // not in both.
            it = m_tickets.erase(it);
        } else {
            ++it;
        }
    }
}

void CoverFlowView::dropAllTickets()
{
    if (m_cache) {
        for (const CoverCache::Ticket ticket : std::as_const(m_tickets))
            m_cache->drop(ticket);
    }
    m_tickets.clear();
}

// The cache may serve other views too, so a ticket not found here is passed over without a
// repaint.
void CoverFlowView::onCoverArrived(CoverCache::Ticket ticket)
{
    for (auto it = m_tickets.begin(); it != m_tickets.end(); ++it) {
        if (it.value() == ticket) {
            m_tickets.erase(it);
            update();
            return;
        }
    }
}

// Searches from the last drawn cover back, so where covers overlap the one on top wins. It goes by
// the last paint, and a point outside the covers gives -1.
int CoverFlowView::rowAt(const QPointF& point) const
{
    for (auto it = m_hitAreas.crbegin(); it != m_hitAreas.crend(); ++it) {
        if (it->second.containsPoint(point, Qt::OddEvenFill))
            return it->first;
    }
    return -1;
}

void CoverFlowView::keyPressEvent(QKeyEvent* event)
{
    const int count = rowCount();
    int target = m_current;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        target = m_current - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        target = m_current + 1;
        break;
    case Qt::Key_PageUp:
        target = m_current - kSideCovers;
        break;
    case Qt::Key_PageDown:
        target = m_current + kSideCovers;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0)
            emit activated(m_current);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Steps past either end stop there: Page Up from row 3 aims at -3 and goes to 0.
    if (count > 0)
        setCurrentIndex(std::clamp(target, 0, count - 1));
}

void CoverFlowView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Turning the wheel up gives a positive delta and moves to lower rows, hence the minus. Small
    // deltas add up until they make a notch of 120: three of -50 give 150, which is one step with
    // 30 left over.
    m_wheelRemainder -= delta.x() != 0 ? delta.x() : delta.y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder %= 120;
    if (steps != 0 && rowCount() > 0)
        setCurrentIndex(std::clamp(m_current + steps, 0, rowCount() - 1));
    event->accept();
}

void CoverFlowView::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position());
    if (row >= 0)
        setCurrentIndex(row);
    QWidget::mousePressEvent(event);
}

void CoverFlowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the double click may have made another cover current and moved the row,
    // so the cover under the pointer is looked up again and has to be the current one.
    const int row = rowAt(event->position());
    if (row >= 0 && row == m_current)
        emit activated(row);
}

void CoverFlowView::contextMenuEvent(QContextMenuEvent* event)
{
    // With the menu key the position says nothing about a cover, so the current one is kept.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const int row = rowAt(QPointF(event->pos()));
        if (row >= 0)
            setCurrentIndex(row);
    }
    event->accept();
    emit menuRequested(event->globalPos());
}

} // namespace cv

#include "moc_CoverFlowView.cpp"
