/*
 * Connects the status controller to the widgets that show it: the status strip, the search field
 * and the sync action. Each binding first copies the controller's present state and then follows
 * its change signals, since a signal tells nothing about the state before the connection. Only the
 * search field also writes back to the controller.
 */
#include "mainwindow/widgets/status/StatusBarView.h"

#include "mainwindow/status/StatusLineController.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>

namespace cv::mainwindow
{

namespace
{

constexpr int kSpinnerWidth = 60;
constexpr int kSpinnerHeight = 12;

// The theme's icon wins when it has one of the controller's name; otherwise a standard pixmap is
// chosen by whether changes wait.
QIcon syncStatusIcon(const StatusLineController& controller)
{
    const QStyle::StandardPixmap fallback = controller.syncStatusChangesWaiting()
                                                ? QStyle::SP_BrowserReload
                                                : QStyle::SP_DialogApplyButton;
    return QIcon::fromTheme(controller.syncStatusImage(),
                            QApplication::style()->standardIcon(fallback));
}

} // namespace

StatusBarView::StatusBarView(StatusLineController& controller, QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(controller.statusText(), this))
    , m_spinner(new QProgressBar(this))
{
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(kSpinnerWidth, kSpinnerHeight);
    m_spinner->setVisible(controller.isSpinnerVisible());
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    // The stretch of 1 gives the label all spare width, which keeps the fixed-size spinner at the
    // right edge.
    layout->addWidget(m_text, 1);
    layout->addWidget(m_spinner);

    connect(&controller, &StatusLineController::statusTextChanged, m_text, &QLabel::setText);
    connect(&controller, &StatusLineController::spinnerVisibleChanged, m_spinner,
            &QWidget::setVisible);
}

void bindSearchField(QLineEdit& field, StatusLineController& controller)
{
    field.setClearButtonEnabled(true);
    // Set before the connections are made, so the starting text is not sent back to the controller
    // as if typed.
    field.setText(controller.currentSearchString());
    QObject::connect(&field, &QLineEdit::textChanged, &controller,
                     &StatusLineController::setCurrentSearchString);
    QObject::connect(&controller, &StatusLineController::currentSearchStringChanged, &field,
                     [&field](const QString& text) {
                         // Typing comes back here through the controller's signal with the same
                         // text. Setting it again would move the cursor to the end in the middle
                         // of an edit.
                         if (field.text() != text)
                             field.setText(text);
                     });
}

void bindSyncStatusAction(QAction& action, StatusLineController& controller)
{
    // Holds references, which is sound because the connection below ends when either the action or
    // the controller is destroyed.
    const auto render = [&action, &controller] {
        action.setToolTip(controller.syncStatusToolTip());
        action.setIcon(syncStatusIcon(controller));
    };
    render();
    // Every changed comic reports itself (100,000 at once when all are re-numbered), while the
    // item shows only whether something waits (or that there is no account to wait for): it is
    // drawn again only when that answer turns.
    QObject::connect(&controller, &StatusLineController::syncStatusChanged, &action,
                     [render, &controller, shown = controller.syncStatus()]() mutable {
                         // The last drawn status lives inside the lambda, starting from the one at
                         // binding. If 100,000 signals arrive and the status turns at the first,
                         // that one draws and the other 99,999 return here.
                         if (controller.syncStatus() == shown)
                             return;
                         shown = controller.syncStatus();
                         render();
                     });
}

} // namespace cv::mainwindow

#include "moc_StatusBarView.cpp"
