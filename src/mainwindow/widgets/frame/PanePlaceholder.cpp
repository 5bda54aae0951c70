/*
 * Builds a framed pane filler, a bold title above a wrapped note, entirely in the constructor;
 * only the title can be read back afterwards.
 */
#include "mainwindow/widgets/frame/PanePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace cv::mainwindow
{

PanePlaceholder::PanePlaceholder(const QString& title, const QString& note, QWidget* parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
{
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Base);
    // Without this a child widget shows its parent's background and the Base role has no effect.
    setAutoFillBackground(true);

    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    auto* noteLabel = new QLabel(note, this);
    noteLabel->setAlignment(Qt::AlignCenter);
    noteLabel->setWordWrap(true);
    noteLabel->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below keep the two labels centred at whatever height the pane has.
    layout->addStretch();
    layout->addWidget(m_title);
    layout->addWidget(noteLabel);
    layout->addStretch();
}

QString PanePlaceholder::title() const
{
    return m_title->text();
}

} // namespace cv::mainwindow

#include "moc_PanePlaceholder.cpp"
