/*
 * Edits a link as three controls and converts them to and from a LinkPanelState value, which also
 * holds the rules for when OK is allowed, what the clipboard yields and where the panel goes. Text
 * set by code and text typed by the user take the same path: a change of either line edit
 * re-evaluates OK. A caller fills the panel, runs it modally and reads the link back.
 */
#include "editing/widgets/CBLinkPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>

namespace cv
{

CBLinkPanel::CBLinkPanel(Kind kind, const QStringList& linkTypes, QWidget* parent)
    : CBWindowController(parent)
    , m_kind(kind)
    , m_url(new QLineEdit(this))
    , m_description(new QLineEdit(this))
    , m_type(new QComboBox(this))
{
    setWindowTitle(kind == Kind::Online ? tr("Web Link") : tr("File Link"));
    m_type->addItems(linkTypes);

    auto* form = new QFormLayout;
    auto* urlRow = new QHBoxLayout;
    urlRow->addWidget(m_url, 1);
    if (kind == Kind::Local) {
        auto* browse = new QPushButton(tr("Browse..."), this);
        connect(browse, &QPushButton::clicked, this, &CBLinkPanel::browseForLocalLink);
        urlRow->addWidget(browse);
    }
    form->addRow(kind == Kind::Online ? tr("URL:") : tr("File:"), urlRow);
    form->addRow(tr("Description:"), m_description);
    form->addRow(tr("Type:"), m_type);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBLinkPanel::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBLinkPanel::cancelWindow);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    // textChanged also fires for setText(), so filling the panel from a link, the clipboard or a
    // chosen file updates OK without a call of its own.
    connect(m_url, &QLineEdit::textChanged, this, &CBLinkPanel::updateOk);
    connect(m_description, &QLineEdit::textChanged, this, &CBLinkPanel::updateOk);
    // No text has changed yet, so the button's first state must be set by hand.
    updateOk();
}

void CBLinkPanel::setLink(const LinkPanelState& link)
{
    m_url->setText(link.url);
    m_description->setText(link.description);
    // A type outside the list selects nothing: with five types, 4 selects the last one, while 5
    // and -1 both give -1, which link() then returns as the type.
    m_type->setCurrentIndex(link.typeId >= 0 && link.typeId < m_type->count() ? link.typeId : -1);
}

LinkPanelState CBLinkPanel::link() const
{
    return {m_url->text(), m_description->text(), m_type->currentIndex()};
}

void CBLinkPanel::updateOk()
{
    m_ok->setEnabled(link().okEnabled());
}

void CBLinkPanel::setLinkUrlFromClipboard()
{
    if (const auto url = LinkPanelState::urlFromClipboard(QApplication::clipboard()->mimeData()))
        m_url->setText(*url);
}

void CBLinkPanel::browseForLocalLink()
{
    // A connected browseRequested replaces the file dialog altogether; whoever answers it has to
    // set the address field itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&CBLinkPanel::browseRequested))) {
        emit browseRequested();
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, tr("Choose a File"), QString());
    // A cancelled dialog returns an empty path, and the address stays as it was.
    if (!path.isEmpty())
        m_url->setText(path);
}

int CBLinkPanel::runOn(QWidget* window, bool browseFirst)
{
    if (window) {
        // The panel takes its final size first, because centring it needs its width. Without a
        // window the position is left alone.
        adjustSize();
        move(LinkPanelState::panelOrigin(window->frameGeometry(), frameGeometry().size()));
    }
    if (browseFirst)
        browseForLocalLink();
    m_url->setFocus();
    return showModal();
}

} // namespace cv

#include "moc_CBLinkPanel.cpp"
