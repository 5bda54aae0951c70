#include "editing/widgets/CBPickListChecksView.h"

#include "editing/PickListChecks.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStringListModel>
#include <QVBoxLayout>

namespace cv
{
namespace
{

Qt::CheckState qtState(int state)
{
    switch (state) {
    case model::CBProxyItem::Checked:
        return Qt::Checked;
    case model::CBProxyItem::Unchecked:
        return Qt::Unchecked;
    default:
        return Qt::PartiallyChecked;
    }
}

int proxyState(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked:
        return model::CBProxyItem::Checked;
    case Qt::Unchecked:
        return model::CBProxyItem::Unchecked;
    default:
        return model::CBProxyItem::Mixed;
    }
}

} // namespace

CBPickListChecksView::CBPickListChecksView(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
    , m_newValue(new QLineEdit(this))
    , m_add(new QPushButton(tr("Add"), this))
    , m_names(new QStringListModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, this));
    layout->addWidget(m_list, 1);
    auto* entry = new QHBoxLayout;
    entry->addWidget(m_newValue, 1);
    entry->addWidget(m_add);
    layout->addLayout(entry);
    connect(m_list, &QListWidget::itemChanged, this, &CBPickListChecksView::itemChanged);
    connect(m_add, &QPushButton::clicked, this, &CBPickListChecksView::addTyped);
    connect(m_newValue, &QLineEdit::returnPressed, this, &CBPickListChecksView::addTyped);
    // The field completes from the values listed above it: a couple of letters find the genre.
    auto* typing = new QCompleter(m_names, m_newValue);
    typing->setCaseSensitivity(Qt::CaseInsensitive);
    typing->setFilterMode(Qt::MatchContains);
    typing->setCompletionMode(QCompleter::PopupCompletion);
    m_newValue->setCompleter(typing);
    // A value picked from the list is the one added, whatever Return did to the field first.
    connect(typing, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& name) {
                m_newValue->setText(name);
                addTyped();
            });
}

void CBPickListChecksView::setChecks(PickListChecks* checks, bool editingMultiple)
{
    m_checks = checks;
    m_multiple = editingMultiple;
    setEnabled(checks != nullptr);
    reload();
}

void CBPickListChecksView::reload()
{
    const QScopedValueRollback loading(m_loading, true);
    m_list->clear();
    QStringList names;
    if (m_checks) {
        for (const auto& proxy : m_checks->proxies())
            names.append(proxy->DisplayName());
    }
    m_names->setStringList(names);
    if (!m_checks)
        return;
    for (const auto& proxy : m_checks->proxies()) {
        auto* item = new QListWidgetItem(proxy->DisplayName(), m_list);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
        // Several items may also keep a value as it is for each of them.
        if (m_multiple)
            flags |= Qt::ItemIsUserTristate;
        item->setFlags(flags);
        item->setCheckState(qtState(proxy->isChecked()));
    }
}

void CBPickListChecksView::itemChanged(QListWidgetItem* item)
{
    if (m_loading || !m_checks)
        return;
    m_checks->setChecked(m_list->row(item), proxyState(item->checkState()));
}

void CBPickListChecksView::addTyped()
{
    // Return while the list is open chooses from the list: the letters typed so far are not a
    // value of their own.
    if (!m_checks || m_newValue->completer()->popup()->isVisible())
        return;
    const QString name = m_newValue->text();
    if (m_checks->addValue(name)) {
        m_newValue->clear();
        reload();
    }
}

} // namespace cv

#include "moc_CBPickListChecksView.cpp"
