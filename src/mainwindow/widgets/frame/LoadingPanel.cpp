/*
 * Keeps a loading message on screen while blocking work holds up the event loop: showing the panel
 * and changing its text both end in paintNow(), which draws without waiting for the loop.
 */
#include "mainwindow/widgets/frame/LoadingPanel.h"

#include "mainwindow/frame/LoadingText.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace cv::mainwindow
{

// The hints ask for a title bar without a close button.
LoadingPanel::LoadingPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_text(new QLabel(this))
    , m_spinner(new QProgressBar(this))
{
    setWindowTitle(tr("Opening Collection"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(360);
    m_spinner->setRange(0, 0); // busy: the opening cannot say how far it is
    m_spinner->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_spinner);
}

void LoadingPanel::showLoadingPanel(bool migrating)
{
    m_text->setText(loadingPanelText(migrating));
    show();
    raise();
    activateWindow();
    paintNow();
}

void LoadingPanel::setLoadingText(const QString& text)
{
    m_text->setText(text);
    paintNow();
}

QString LoadingPanel::loadingText() const
{
    return m_text->text();
}

void LoadingPanel::hideLoadingPanel()
{
    hide();
}

void LoadingPanel::paintNow()
{
    if (isVisible())
        repaint();
    // This lets pending window events through. Clicks and keys stay queued, so no command can
    // start in the middle of the opening.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace cv::mainwindow

#include "moc_LoadingPanel.cpp"
