/*
 * Shows a stored list of identifiers as toolbar items. reload() is the one path that builds them:
 * it empties the toolbar, reads the list from the settings and adds a separator, a stretching
 * space, a handed-in widget or a registry action for each identifier. Registry actions and widget
 * items live on from one reload to the next, while spaces and separators are made anew. A new
 * arrangement is stored first and then shown through reload(). Enabling is separate and works on
 * the registry's actions, shown or not.
 */
#include "mainwindow/widgets/menus/MainToolbar.h"

#include "mainwindow/covers/ToolbarItems.h"
#include "mainwindow/menus/ToolbarLayout.h"
#include "mainwindow/menus/ToolbarValidation.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/ToolbarCustomizeDialog.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QWidgetAction>

namespace cv::mainwindow
{

namespace
{

// The table is built on the first call. An identifier missing from it gets a null icon, not a
// substitute.
QIcon iconFor(const QString& identifier, const QStyle* style)
{
    static const QHash<QString, QStyle::StandardPixmap> pixmaps{
        {QStringLiteral("addAutomatically"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("addManually"), QStyle::SP_FileIcon},
        {QStringLiteral("removeItem"), QStyle::SP_TrashIcon},
        {QStringLiteral("editItem"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("viewFolders"), QStyle::SP_DirIcon},
        {QStringLiteral("editList"), QStyle::SP_FileDialogListView},
        {QStringLiteral("TAVSkarp"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("sortFieldEditor"), QStyle::SP_ArrowDown},
        {QStringLiteral("nimboraSync"), QStyle::SP_BrowserReload},
        {QStringLiteral("cloudSyncStatus"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("myTAVCloud"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("customizeToolbar"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("loanManager"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("loanItem"), QStyle::SP_ArrowRight},
        {QStringLiteral("returnItem"), QStyle::SP_ArrowLeft},
    };
    const auto pixmap = pixmaps.constFind(identifier);
    return pixmap == pixmaps.constEnd() ? QIcon() : style->standardIcon(*pixmap);
}

// Drawn when the bundle carries no image of its own: two stacked pages and a pencil, so that the
// item reads as "edit several" next to the single-page Edit.
QIcon paintedEditMultipleIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.2));
    // The second page lies 6 to the right and 5 below the first, and its white filling covers the
    // part of the first page beneath it.
    for (const QPointF& corner : {QPointF(3.5, 2.5), QPointF(9.5, 7.5)}) {
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(corner, QSizeF(16, 21)));
        // The text lines lie 6, 10 and 14 below the page's top edge, well within its height of 21.
        for (int line = 0; line < 3; ++line)
            painter.drawLine(corner + QPointF(3, 6 + 4 * line), corner + QPointF(12, 6 + 4 * line));
    }
    painter.setPen(QPen(QColor(214, 140, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(28, 14), QPointF(18, 26));
    painter.setPen(QPen(QColor(60, 60, 60), 1.5, Qt::SolidLine, Qt::RoundCap));
    // The dark tip starts at (18, 26), where the thick stroke of the pencil ends, and is drawn
    // last to stay on top.
    painter.drawLine(QPointF(18, 26), QPointF(16.5, 28.5));
    // Painting is ended first, so the icon takes a finished pixmap that no painter still uses.
    painter.end();
    return QIcon(pixmap);
}

// The style offers no printer: the desktop's icon when its theme has one, else a printer drawn
// here (a sheet going in, the body, a printed sheet coming out), never the save icon.
QIcon printIcon()
{
    // The theme is asked on each call; a null icon means it has no such picture.
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-print"));
    if (!themed.isNull())
        return themed;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.2));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9.5, 3.5, 13, 9));
    painter.setBrush(QColor(120, 124, 130));
    // Order matters from here on: the body covers the foot of the upper sheet (12.5 against the
    // body's top at 11.5), and the lower sheet, starting at 18.5, then covers part of the body.
    painter.drawRoundedRect(QRectF(3.5, 11.5, 25, 11), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(8.5, 18.5, 15, 10));
    for (int line = 0; line < 2; ++line)
        painter.drawLine(QPointF(11, 22.5 + 3 * line), QPointF(21, 22.5 + 3 * line));
    // Without a pen the small green dot gets no outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 200, 90));
    painter.drawEllipse(QPointF(24.5, 14.5), 1.3, 1.3);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

MainToolbar::MainToolbar(ActionRegistry& registry, ToolbarSettings& settings, QWidget* parent)
    : QToolBar(tr("Toolbar"), parent)
    , m_registry(registry)
    , m_settings(settings)
{
    // QMainWindow saves and restores toolbar positions by object name.
    setObjectName(QStringLiteral("mainToolBar"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // This policy is what makes Qt emit the request signal connected below.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(tr("Customize Toolbar..."), this, &MainToolbar::customize);
        // The request comes in the toolbar's coordinates, while exec() wants global ones. It
        // returns once the menu is closed, so the menu can live on the stack.
        menu.exec(mapToGlobal(at));
    });
    // The registry outlives the toolbar and keeps this handler, hence the guarded pointer: after
    // the toolbar is gone the command does nothing.
    m_registry.setHandler(QStringLiteral("customizeToolbar"),
                          [toolbar = QPointer<MainToolbar>(this)](QAction*) {
                              if (toolbar)
                                  toolbar->customize();
                          });
    reload();
}

QAction* MainToolbar::editMultipleItem(ActionRegistry& registry)
{
    const QString name = toolbarActionName(QString(ToolbarItems::kEditMultiple));
    // An action already made under this name is returned as it is, without setting label, image or
    // tag again.
    if (QAction* existing = registry.find(name))
        return existing;
    QAction* item = registry.action(name, QString(ToolbarItems::EditMultipleItem::label));
    item->setToolTip(QString(ToolbarItems::EditMultipleItem::label));
    const QIcon bundled(QStringLiteral(":/") + QString(ToolbarItems::EditMultipleItem::image));
    // An icon made from a file name is not null even when the file is missing, so the available
    // sizes are tested instead.
    item->setIcon(bundled.availableSizes().isEmpty() ? paintedEditMultipleIcon() : bundled);
    item->setProperty("tag", ToolbarItems::EditMultipleItem::tag);
    return item;
}

QAction* MainToolbar::actionFor(const QString& identifier)
{
    // This item needs its own tool tip, image and tag, which the general way below does not set.
    if (identifier == ToolbarItems::kEditMultiple)
        return editMultipleItem(m_registry);
    QAction* action =
        m_registry.action(toolbarActionName(identifier), toolbarItemLabel(identifier));
    // An icon that is already there is kept. One that stayed null is looked up again on the next
    // reload.
    if (action->icon().isNull())
        action->setIcon(identifier == QLatin1StringView("toolbarPrintItem")
                            ? printIcon()
                            : iconFor(identifier, style()));
    return action;
}

void MainToolbar::setItemWidget(const QString& identifier, QWidget* widget)
{
    auto* item = new QWidgetAction(this);
    // The action takes ownership of the widget, and the toolbar owns the action.
    item->setDefaultWidget(widget);
    item->setText(toolbarItemLabel(identifier));
    // Deleting the former item takes it off the toolbar and destroys its widget, so `widget` must
    // not be the one already set for this identifier. For a new identifier the pointer is null and
    // nothing is deleted.
    delete m_widgetItems.value(identifier);
    m_widgetItems.insert(identifier, item);
    reload();
}

void MainToolbar::clearItems()
{
    // This only takes the actions off; the registry's actions and the widget items stay alive for
    // the next arrangement.
    clear();
    // Spaces and separators are made for one arrangement only.
    for (const QPointer<QAction>& item : std::as_const(m_madeItems))
        delete item.data();
    m_madeItems.clear();
}

void MainToolbar::reload()
{
    clearItems();
    // The list is kept because the customize dialog starts from it.
    m_identifiers = toolbarIdentifiers(m_settings);
    // Separators and spaces may occur repeatedly, since each gets its own item. A command listed
    // twice shows once, at its last place, because a widget holds an action only once.
    for (const QString& identifier : std::as_const(m_identifiers)) {
        if (identifier == ToolbarItems::kSeparator) {
            m_madeItems.append(addSeparator());
        } else if (identifier == ToolbarItems::kFlexibleSpace) {
            auto* space = new QWidget;
            // The space takes up the spare width and so pushes the items after it towards the far
            // end.
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            m_madeItems.append(addWidget(space));
        } else if (QWidgetAction* item = m_widgetItems.value(identifier)) {
            // A handed-in widget comes before a registry action for the same identifier, and the
            // same item is put back on each reload.
            addAction(item);
        } else {
            addAction(actionFor(identifier));
        }
    }
}

void MainToolbar::setIdentifiers(const QStringList& identifiers)
{
    // Stored first because reload() reads the settings; the other way round the old arrangement
    // would be shown again.
    m_settings.storeIdentifiers(identifiers);
    reload();
}

void MainToolbar::validate(const document::SelectionSnapshot& selection)
{
    // Goes over the allowed identifiers rather than those shown, and find() makes no action. One
    // made after this call therefore starts enabled until the next validation.
    for (const QLatin1String& identifier : ToolbarItems::allowedIdentifiers()) {
        if (QAction* action = m_registry.find(toolbarActionName(identifier)))
            action->setEnabled(toolbarItemEnabled(identifier, selection));
    }
}

void MainToolbar::customize()
{
    ToolbarCustomizeDialog dialog(m_identifiers, this);
    // Any other result leaves both the settings and the toolbar as they were.
    if (dialog.showModal() == ToolbarCustomizeDialog::kCommitted)
        setIdentifiers(dialog.identifiers());
}

} // namespace cv::mainwindow

#include "moc_MainToolbar.cpp"
