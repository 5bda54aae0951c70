/*
 * Shows a message and a web link above a centred row of buttons, and records which button ended
 * the run. initWithMessage() fills the controls and picks the set, then settles the heights before
 * the horizontal positions. A button stores its code and closes the window, so the run itself ends
 * with kClosed and the answer is in returnCode().
 */
#include "ui/CBURLMessageController.h"

#include "foundation/UrlOpener.h"
#include "ui/CBLinkLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace cv
{

namespace
{
constexpr int kWindowWidth = 420;
constexpr int kMargin = 20;
constexpr int kSpacing = 12;
constexpr int kButtonGap = 10;
constexpr int kButtonWidth = 90;
} // namespace

CBURLMessageController::CBURLMessageController(UrlOpener& urlOpener, QWidget* parent)
    : CBWindowController(parent)
    , m_urlOpener(urlOpener)
    , m_message(new QLabel(this))
    , m_linkLabel(new CBLinkLabel(this))
    , m_ok(new QPushButton(tr("OK"), this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
    , m_yes(new QPushButton(tr("Yes"), this))
    , m_no(new QPushButton(tr("No"), this))
{
    // Placed by hand: the buttons are centred as a row whatever the set, which a box layout
    // would not do for the pairs.
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // kButtonWidth is a minimum: a longer translated label widens its button, and layOutButtons()
    // works from the actual widths.
    for (QPushButton* button : {m_ok, m_cancel, m_yes, m_no})
        button->resize(qMax(kButtonWidth, button->sizeHint().width()), button->sizeHint().height());
    m_ok->setDefault(true);
    resize(kWindowWidth, 160);

    connect(m_ok, &QPushButton::clicked, this, &CBURLMessageController::OKClicked);
    connect(m_cancel, &QPushButton::clicked, this, &CBURLMessageController::cancelClicked);
    connect(m_yes, &QPushButton::clicked, this, &CBURLMessageController::YesClicked);
    connect(m_no, &QPushButton::clicked, this, &CBURLMessageController::NoClicked);
    connect(m_linkLabel, &CBLinkLabel::clicked, this, &CBURLMessageController::linkClicked);
}

void CBURLMessageController::initWithMessage(const QString& message, const QString& urlTitle,
                                             const QString& url, bool onlyOK, bool okCancel,
                                             bool yesNo)
{
    m_message->setText(message);
    m_message->show();
    m_linkLabel->setText(urlTitle);
    m_linkLabel->adjustSize();
    m_linkLabel->show();
    m_webLink = url;

    m_ok->setVisible(onlyOK || okCancel);
    m_cancel->setVisible(okCancel);
    m_yes->setVisible(yesNo);
    m_no->setVisible(yesNo);
    // isVisibleTo() tells whether a button will show once the window does; isVisible() is false
    // until the window is shown.
    m_ok->setDefault(m_ok->isVisibleTo(this));
    m_yes->setDefault(!m_ok->isVisibleTo(this) && yesNo);

    layOutContent();
    layOutButtons();
}

// Heights run down from the wrapped message, so a longer text makes the window taller while its
// width stays. With a message 32 high and a link 16 high, the link is at 20 + 32 + 12 = 64 and the
// buttons at 64 + 16 + 24 = 104.
void CBURLMessageController::layOutContent()
{
    const int w = width();
    const int textWidth = w - 2 * kMargin;
    m_message->setGeometry(kMargin, kMargin, textWidth, m_message->heightForWidth(textWidth));
    const int linkY = m_message->geometry().bottom() + 1 + kSpacing;
    // Centred on its own width, which follows its text.
    m_linkLabel->move(qRound((w - m_linkLabel->width()) * 0.5), linkY);
    const int buttonY = m_linkLabel->geometry().bottom() + 1 + 2 * kSpacing;
    for (QPushButton* button : {m_ok, m_cancel, m_yes, m_no})
        button->move(button->x(), buttonY);
    resize(w, buttonY + m_ok->height() + kMargin);
}

void CBURLMessageController::layOutButtons()
{
    // Only x changes; qRound rounds halves away from zero.
    const int w = width();
    const bool okShown = m_ok->isVisibleTo(this);
    const bool yesShown = m_yes->isVisibleTo(this);
    if (!okShown && yesShown) {
        // The refusing button stands on the left. With both 90 wide in 420, No is at (420 - 90 -
        // 90 - 10) / 2 = 115 and Yes at 115 + 90 + 10 = 215.
        const int noX = qRound((w - m_yes->width() - m_no->width() - kButtonGap) * 0.5);
        m_no->move(noX, m_no->y());
        m_yes->move(noX + m_no->width() + kButtonGap, m_yes->y());
    } else if (okShown && !m_cancel->isVisibleTo(this)) {
        m_ok->move(qRound((w - m_ok->width()) * 0.5), m_ok->y());
    } else if (okShown) {
        const int cancelX = qRound((w - m_ok->width() - m_cancel->width() - kButtonGap) * 0.5);
        m_cancel->move(cancelX, m_cancel->y());
        m_ok->move(cancelX + m_cancel->width() + kButtonGap, m_ok->y());
    }
}

void CBURLMessageController::linkClicked()
{
    if (!m_webLink.isEmpty())
        m_urlOpener.openUrl(QUrl(m_webLink));
}

void CBURLMessageController::cancelWindow()
{
    // A lone OK falls through to close(), which leaves the code at the kOK set before the run.
    if (m_cancel->isVisibleTo(this))
        cancelClicked();
    else if (m_no->isVisibleTo(this) && !m_ok->isVisibleTo(this))
        NoClicked();
    else
        close();
}

void CBURLMessageController::finishWith(int code)
{
    // Stored before close(), which ends the run and calls a sheet's handler before it returns; the
    // handler can then read the code.
    m_returnCode = code;
    close();
}

bool CBURLMessageController::prepareItemForBeginEdit()
{
    // showModal() and beginSheet() call this before opening, so a window run again does not report
    // its previous button.
    m_returnCode = kOK;
    return CBWindowController::prepareItemForBeginEdit();
}

} // namespace cv

#include "moc_CBURLMessageController.cpp"
