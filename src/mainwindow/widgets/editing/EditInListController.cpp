#include "mainwindow/widgets/editing/EditInListController.h"

#include "editing/EditTexts.h"
#include "foundation/Alerts.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/widgets/editing/EditInListDelegate.h"
#include "mainwindow/widgets/editing/EditInListMode.h"
#include "mainwindow/widgets/editing/EditInListPopupRunner.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"

#include <QAction>

namespace cv::mainwindow
{

EditInListController::EditInListController(DocumentLists& lists, QWidget& window, QAction& toggle,
                                           Services services, QObject* parent)
    : QObject(parent)
    , m_lists(lists)
    , m_toggle(&toggle)
    , m_commit(services.context)
    , m_popupLogic(services.context, std::move(services.roleIdForRole))
{
    ItemListView& view = *lists.listView();
    m_delegate = std::make_unique<EditInListDelegate>(
        m_commit, [this](const QModelIndex& index) { return target(index); });
    m_runner = std::make_unique<EditInListPopupRunner>(m_popupLogic, window);
    ItemListController& list = lists.list();
    m_save = std::move(services.save);
    m_alerts = services.alerts;
    EditInListMode::Services modeServices;
    modeServices.save = [this] { return !m_save || m_save(); };
    modeServices.reload = [&lists] { lists.reloadOutlineView(); };
    // The list sorts through its controller; the header's indicator only shows that order.
    modeServices.keepOrder = [&list] {
        return [&list, kept = list.sortState()] { list.restoreSort(kept); };
    };
    m_mode = std::make_unique<EditInListMode>(view, *view.horizontalHeader(), *m_delegate,
                                              std::move(modeServices));
    view.setEditInListDelegate(m_delegate.get());
    m_delegate->setCellLook(
        [&view](const QModelIndex& index) { return view.listDelegate(index.column()); });

    toggle.setCheckable(true);
    toggle.setChecked(false);
    setToggleTitle(false);
    connect(&toggle, &QAction::triggered, this, [this](bool checked) { setOn(checked); });
    connect(m_mode.get(), &EditInListMode::modeChanged, this, &EditInListController::modeChanged);
    connect(m_delegate.get(), &EditInListDelegate::popupRequested, this,
            &EditInListController::openPopup);
    connect(m_delegate.get(), &EditInListDelegate::committed, this,
            &EditInListController::rowEdited);
    // Told once the editor has gone, so the message does not end the edit a second time.
    connect(m_delegate.get(), &EditInListDelegate::refused, this,
            &EditInListController::tellRefused, Qt::QueuedConnection);
    connect(m_runner.get(), &EditInListPopupRunner::applied, this,
            [this] { rowEdited(m_popupRow); });
    // A popup holds its row's item: it goes before the tree that holds the rows is rebuilt.
    connect(&lists.folders(), &FolderPanelController::treeAboutToBeRebuilt, m_runner.get(),
            &EditInListPopupRunner::cancelCurrentEditingPopup);

    CBTableViewHost host = view.host();
    host.cancelEditingPopup = [this] { m_runner->cancelCurrentEditingPopup(); };
    host.commitEditingPopup = [this] { m_runner->commitCurrentEditingPopup(); };
    view.setHost(std::move(host));
}

EditInListController::~EditInListController()
{
    m_runner->cancelCurrentEditingPopup();
    // The window goes with the mode on: what was typed is stored and saved, as leaving the mode
    // would; the list, which goes too, is not reloaded.
    if (isOn()) {
        m_delegate->finishEditing();
        if (m_save)
            m_save();
    }
    // The list outlives this: it goes back to its own delegates.
    if (ItemListView* view = m_lists.listView()) {
        view->setEditingListMode(0);
        view->setEditInListDelegate(nullptr);
        CBTableViewHost host = view->host();
        host.cancelEditingPopup = nullptr;
        host.commitEditingPopup = nullptr;
        view->setHost(std::move(host));
    }
}

bool EditInListController::isOn() const
{
    return m_mode->isOn();
}

void EditInListController::setOn(bool on)
{
    if (on == isOn())
        return;
    // A popup's result is not stored once the mode is left.
    if (!on)
        m_runner->cancelCurrentEditingPopup();
    m_mode->setOn(on);
}

void EditInListController::modeChanged(bool on)
{
    if (ItemListView* view = m_lists.listView())
        view->setEditingListMode(on ? 1 : 0);
    if (m_toggle)
        m_toggle->setChecked(on);
    setToggleTitle(on);
}

void EditInListController::setToggleTitle(bool on)
{
    if (!m_toggle)
        return;
    // A button would show the text without its trailing dots.
    const QString title = EditInListMode::buttonTitle(on);
    m_toggle->setText(title);
    m_toggle->setIconText(title);
}

EditTarget EditInListController::target(const QModelIndex& index) const
{
    const ItemListModel& model = m_lists.list().model();
    const std::vector<ListColumn>& columns = model.columns();
    if (index.column() < 0 || index.column() >= int(columns.size()))
        return {};
    const ListColumn& column = columns[size_t(index.column())];
    return {model.objectAt(index), column.row, column.header};
}

void EditInListController::openPopup(const QModelIndex& index, GateAnswer kind)
{
    if (m_runner->openAtCursor(target(index), kind))
        m_popupRow = index;
}

void EditInListController::tellRefused(const QString& columnTitle, const QString& typed)
{
    if (!m_alerts)
        return;
    m_alerts->ask({AlertStyle::Warning,
                   EditTexts::unreadableTitle(),
                   EditTexts::unreadableNumber(typed.trimmed()),
                   EditTexts::unreadableInformative(columnTitle),
                   {EditTexts::ok()},
                   0,
                   0});
}

void EditInListController::rowEdited(const QModelIndex& index)
{
    m_lists.list().model().rowObjectChanged(index);
    emit itemEdited();
}

} // namespace cv::mainwindow

#include "moc_EditInListController.cpp"
