/*
 * Shows a folder path as a row of flat buttons with separators between them. setCells() rebuilds
 * the whole row, and a click emits the url of its cell.
 */
#include "mainwindow/widgets/folders/PathBar.h"

#include "mainwindow/widgets/list/ListIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace cv::mainwindow
{

PathBar::PathBar(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("treePathControl"));
    m_layout->setContentsMargins(4, 0, 4, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void PathBar::setCells(const QList<CBFolder::PathCell>& cells)
{
    // The stretch added in the constructor stays last and keeps the buttons to the left, so
    // clearing stops at one item. takeAt() only detaches, so the widget and its layout item are
    // both deleted here.
    while (m_layout->count() > 1) {
        QLayoutItem* item = m_layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    const IconLookup icons = listIconLookup();
    int position = 0;
    for (const CBFolder::PathCell& cell : cells) {
        // Position counts the widgets placed so far: three cells put buttons at 0, 2 and 4, and
        // separators at 1 and 3.
        if (position > 0) {
            auto* separator = new QLabel(QStringLiteral("›"), this);
            m_layout->insertWidget(position++, separator);
        }
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        // A folder's title is a value ("Marrow & Finch"), not a label with a shortcut letter.
        button->setText(QString(cell.title).replace(u'&', QStringLiteral("&&")));
        if (!cell.imageName.isEmpty())
            button->setIcon(icons(cell.imageName));
        button->setToolButtonStyle(cell.title.isEmpty() ? Qt::ToolButtonIconOnly
                                                        : Qt::ToolButtonTextBesideIcon);
        const QString url = cell.url;
        connect(button, &QToolButton::clicked, this, [this, url] { emit cellClicked(url); });
        m_layout->insertWidget(position++, button);
    }
}

QList<QToolButton*> PathBar::buttons() const
{
    // Separators are labels, so they are not in the list.
    return findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
}

} // namespace cv::mainwindow

#include "moc_PathBar.cpp"
