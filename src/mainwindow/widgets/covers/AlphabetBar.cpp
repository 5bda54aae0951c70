/*
 * Keeps a row of clickable labels in step with three things: which letters have items, which one
 * is chosen and how wide the bar is. A click, a change of field or hiding the bar with a letter
 * chosen ends in one step that stores the selection, restyles the labels and signals the owner.
 * New first letters only restyle, so the owner can deliver them while handling that signal without
 * starting a loop. The menu's field and the hidden flag are written to the settings.
 */
#include "mainwindow/widgets/covers/AlphabetBar.h"

#include "mainwindow/covers/AlphabetBarSettings.h"
#include "mainwindow/covers/AlphabetModel.h"
#include "ui/CBLinkLabel.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace cv
{

namespace
{

// Border, background and text of each look, as "border; background; text".
QString styleSheetFor(AlphabetModel::LabelState state)
{
    switch (state) {
    case AlphabetModel::LabelState::Selected:
        return QStringLiteral("QLabel { border: 1px solid rgb(0, 0, 0); "
                              "background: rgb(10, 112, 150); color: white; }");
    case AlphabetModel::LabelState::Available:
        return QStringLiteral("QLabel { border: 1px solid rgb(128, 128, 128); "
                              "background: white; color: rgb(99, 99, 99); }");
    case AlphabetModel::LabelState::Unavailable:
        break;
    }
    // Reached by the unavailable look, and by a value outside the enum, so every path returns a
    // style.
    return QStringLiteral("QLabel { border: 1px solid rgb(191, 205, 219); "
                          "background: white; color: rgb(191, 205, 219); }");
}

} // namespace

AlphabetBar::AlphabetBar(AlphabetBarSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_fieldMenu(new QMenu(tr("First Letter Field"), this))
{
    // A plain widget paints its palette's window colour only with this set; the white below would
    // not show without it.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QFont labelFont = font();
    labelFont.setPointSize(10);
    labelFont.setUnderline(false);
    for (const AlphabetModel::Label& model : AlphabetModel::labels()) {
        auto* label = new CBLinkLabel(model.text, this);
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignCenter);
        label->setProperty("alphabetTag", model.tag);
        label->setGeometry(0, AlphabetModel::kLabelY, 20, AlphabetModel::kLabelHeight);
        connect(label, &CBLinkLabel::clicked, this, [this, tag = model.tag] { choose(tag); });
        // Appended in model order: `restyle` and `relayout` pair labels with the model's entries
        // by position alone.
        m_labels.append(label);
    }
    restyle();
    relayout();
}

AlphabetBar::~AlphabetBar() = default;

QSize AlphabetBar::sizeHint() const
{
    // Room for 28 labels at 22 each plus 5, which is 621. The minimum width of 0 still lets the
    // bar shrink below that.
    return {5 + 28 * 22, kHeight};
}

QSize AlphabetBar::minimumSizeHint() const
{
    return {0, kHeight};
}

CBLinkLabel* AlphabetBar::label(int tag) const
{
    for (CBLinkLabel* label : m_labels) {
        if (label->property("alphabetTag").toInt() == tag)
            return label;
    }
    return nullptr;
}

void AlphabetBar::setFirstLetters(const QStringList& firstLetterTexts)
{
    // The selection stays as it is, even when the chosen letter has no items any more.
    m_available = AlphabetModel::availableLabels(firstLetterTexts);
    restyle();
}

void AlphabetBar::restyle()
{
    const QList<AlphabetModel::Label>& models = AlphabetModel::labels();
    for (qsizetype i = 0; i < models.size(); ++i) {
        const auto state = AlphabetModel::labelState(models[i], m_available, m_selection);
        CBLinkLabel* label = m_labels[i];
        label->setStyleSheet(styleSheetFor(state));
        // A disabled label takes no clicks: a letter without items cannot be chosen.
        const bool reacts = state != AlphabetModel::LabelState::Unavailable;
        label->setEnabled(reacts);
        label->setCursor(reacts ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    update();
}

void AlphabetBar::relayout()
{
    const QList<AlphabetModel::LabelFrame> frames = AlphabetModel::layout(width());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        m_labels[i]->setGeometry(frames[i].x, AlphabetModel::kLabelY, frames[i].width,
                                 AlphabetModel::kLabelHeight);
    }
}

void AlphabetBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AlphabetBar::choose(int selection)
{
    // Stored and restyled before the signal, so a handler that reads `selection()` gets the new
    // value. The signal goes out even when the same label is chosen again.
    m_selection = selection;
    restyle();
    emit selectionChanged(m_selection);
}

void AlphabetBar::toggleShown()
{
    // `isHidden()` is the widget's own flag. It stays false while merely a parent is not shown,
    // where `isVisible()` would make this read the bar as hidden.
    const bool hide = !isHidden();
    setHidden(hide);
    if (hide) {
        if (m_selection != AlphabetModel::kAll)
            choose(AlphabetModel::kAll);
    } else {
        restyle();
        relayout();
    }
    m_settings.setBarHidden(hide);
}

void AlphabetBar::addFieldMenuItem(const QString& columnKey, const QString& displayName,
                                   bool addSeparator)
{
    if (displayName.isEmpty() || columnKey.isEmpty())
        return;
    if (addSeparator)
        m_fieldMenu->addSeparator();
    QAction* item = m_fieldMenu->addAction(displayName);
    item->setData(columnKey);
    item->setCheckable(true);
    // Ticking from code does not emit `triggered`, so neither this nor the loop in `changeField`
    // starts another field change.
    item->setChecked(columnKey == m_settings.firstLetterField());
    connect(item, &QAction::triggered, this, [this, item] { changeField(item); });
}

void AlphabetBar::changeField(QAction* item)
{
    // The column key travels with the item, so a renamed field label still finds its field.
    const QString columnKey = item->data().toString();
    if (columnKey.isEmpty())
        return;
    // Saved before the signals, so an owner that reloads on them reads the new field.
    m_settings.setFirstLetterField(columnKey);
    // A click toggles a checkable item, so choosing the ticked field again would untick it; this
    // loop puts the tick back and clears the others.
    for (QAction* other : m_fieldMenu->actions())
        other->setChecked(other == item);
    emit fieldChanged(columnKey);
    // Without a test for the current selection, unlike in `toggleShown`: the field has changed, so
    // the owner must reload even when all items were already on show.
    choose(AlphabetModel::kAll);
}

void AlphabetBar::contextMenuEvent(QContextMenuEvent* event)
{
    // `popup` returns at once, and the choice arrives later through `triggered`. The event is
    // accepted even with an empty menu, so it does not pass on to the parent.
    if (!m_fieldMenu->isEmpty())
        m_fieldMenu->popup(event->globalPos());
    event->accept();
}

} // namespace cv

#include "moc_AlphabetBar.cpp"
