/*
 * Asks whether a dropped picture is copied or linked, and reports the answer and the check box
 * state together through one signal. Dismissing the popup by a click outside it emits nothing.
 */
#include "editing/widgets/CBDropActionPopup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv
{

CBDropActionPopup::CBDropActionPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_copy(new QPushButton(tr("Copy"), this))
    , m_link(new QPushButton(tr("Link"), this))
    , m_dontAskAgain(new QCheckBox(tr("Don't ask again"), this))
{
    setObjectName(QStringLiteral("ImageDroppedAction"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(tr("Copy the picture into the database, or link to the file?"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addWidget(m_link);
    layout->addLayout(buttons);
    layout->addWidget(m_dontAskAgain);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // Directly connected slots run to their end before the popup closes.
        emit chosen(kCopy, m_dontAskAgain->isChecked());
        close();
    });
    connect(m_link, &QPushButton::clicked, this, [this] {
        emit chosen(kLink, m_dontAskAgain->isChecked());
        close();
    });
}

void CBDropActionPopup::popupAt(const QPoint& globalPoint)
{
    // The width must be settled first, since the centring below uses it: at x 500 and width 300,
    // the left edge lands at 350.
    adjustSize();
    move(globalPoint.x() - width() / 2, globalPoint.y() + 8);
    show();
}

} // namespace cv

#include "moc_CBDropActionPopup.cpp"
