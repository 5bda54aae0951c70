/*
 * Builds the window in the constructor and reports its closing with a signal. The two buttons and
 * the File menu are fed from the same FileCommands, so a collection begins the same way from
 * either. The constructor fills a central widget from top to bottom, with stretches above and
 * below that keep the content centred as the window grows. Closing emits quitRequested, and acting
 * on it is left to whoever is connected.
 */
#include "app/lifecycle/StartWindow.h"

#include "app/commands/FileMenu.h"
#include "foundation/ProductNames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::app
{

StartWindow::StartWindow(const FileCommands& commands, QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(ProductNames::applicationLongName());
    addFileMenu(menuBar(), commands);

    auto* icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(ProductNames::applicationLongName());
    QFont titleFont = title->font();
    // The size follows the label's own font: a 10-point default gives a 16-point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* note = new QLabel(tr("No collection is open. Start a new one, or open one you keep."));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);

    auto* newButton = new QPushButton(tr("New Collection…"));
    auto* openButton = new QPushButton(tr("Open Collection…"));
    openButton->setDefault(true);
    connect(newButton, &QPushButton::clicked, this, commands.newDocument);
    connect(openButton, &QPushButton::clicked, this, commands.openDocument);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(newButton);
    buttons->addWidget(openButton);
    buttons->addStretch();

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addStretch();
    setCentralWidget(central);
    resize(460, 340);
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    // The signal goes out while the close event is still being handled, so a directly connected
    // slot runs before Qt hides the window.
    event->accept();
    emit quitRequested();
}

} // namespace cv::app

#include "moc_StartWindow.cpp"
