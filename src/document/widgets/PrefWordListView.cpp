/*
 * Lays out an optional caption, an entry row and a table over a list model built for one user
 * default. A typed word goes to the model, whose answer decides what the field shows next and
 * whether the table scrolls. Drags start in the table subclass, which passes the model's own drag
 * data to a QDrag and leaves the moving of rows to the model.
 */
#include "document/widgets/PrefWordListView.h"

#include "document/PrefWordListModel.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace cv::document
{

namespace
{

// The list's model moves the dragged row itself when it accepts the drop, so the view must not
// then remove the source rows as it does after an ordinary move.
class WordTable : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void startDrag(Qt::DropActions) override
    {
        const QModelIndexList rows = selectionModel()->selectedRows();
        QMimeData* data = rows.isEmpty() ? nullptr : model()->mimeData(rows);
        // With no row selected, or no data from the model, no drag starts. Once setMimeData() has
        // run, the QDrag owns the data.
        if (!data)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }
};

} // namespace

PrefWordListView::PrefWordListView(UserDefaults& defaults, const QString& key, int tag,
                                   const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_model(new PrefWordListModel(defaults, key, tag, this))
    , m_input(new QLineEdit(this))
    , m_table(new WordTable(this))
{
    // Object names are built from the key, so a key "words" gives "wordsInput", "wordsAdd" and
    // "wordsTable", and lists with different keys in one window can be told apart.
    m_input->setObjectName(key + QStringLiteral("Input"));
    auto* add = new QPushButton(tr("Add"), this);
    add->setObjectName(key + QStringLiteral("Add"));

    m_table->setObjectName(key + QStringLiteral("Table"));
    m_table->setModel(m_model);
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // One line of text per word, not the table's roomy default.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setShowGrid(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setDragEnabled(true);
    m_table->setAcceptDrops(true);
    m_table->setDropIndicatorShown(true);
    m_table->setDragDropMode(QAbstractItemView::DragDrop);
    m_table->setDefaultDropAction(Qt::MoveAction);

    auto* entry = new QHBoxLayout;
    entry->addWidget(m_input, 1);
    entry->addWidget(add);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addLayout(entry);
    // The stretch factor gives the table the spare height, while the caption and entry row keep
    // their natural size.
    layout->addWidget(m_table, 1);

    connect(add, &QPushButton::clicked, this, &PrefWordListView::addTypedWord);
    connect(m_input, &QLineEdit::returnPressed, this, &PrefWordListView::addTypedWord);
}

void PrefWordListView::addTypedWord()
{
    const PrefWordListModel::AddResult result = m_model->addWord(m_input->text());
    // The field takes the model's text whether or not the word was added, so the model alone
    // decides what stays there.
    m_input->setText(result.fieldText);
    if (result.added) {
        m_table->scrollToBottom();
        // A click on Add can move the focus to the button; handing it back lets the next word be
        // typed at once.
        m_input->setFocus();
    }
}

} // namespace cv::document

#include "moc_PrefWordListView.cpp"
