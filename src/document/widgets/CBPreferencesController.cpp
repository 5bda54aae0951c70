/*
 * Builds the toolbar-driven preferences dialog around a stack of eight pages, all created in the
 * constructor before the first changeView. A toolbar action passes its index to changeView, which
 * has it turned into a page and uses the enumeration value as the stack position. The account is
 * loaded once and fills the read-only fields of the search page. The same page starts the
 * connection test: the result text becomes a report, the presenter shows it and answers with a
 * button index, and a failed test can lead on to the troubleshooting address.
 */
#include "document/widgets/CBPreferencesController.h"

#include "document/ConnectionTester.h"
#include "document/PrefRecords.h"
#include "document/widgets/PrefLayoutViews.h"
#include "document/widgets/PrefPageBuilder.h"

#include <QAction>
#include <QActionGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace cv::document
{

using namespace Qt::StringLiterals;
using OlderPreferences::Page;

namespace
{

// The title is a plain literal because a constexpr table cannot hold translated text; it goes
// through tr() when the toolbar is built.
struct PageTitle {
    Page page;
    const char* title;
};

// In toolbar order.
constexpr PageTitle kPageTitles[] = {
    {Page::General, "General"}, {Page::SortTitle, "Articles"}, {Page::Capitalization, "AutoCap"},
    {Page::Backup, "Backup"},   {Page::Images, "Images"},      {Page::Update, "Updates"},
    {Page::Search, "Search"},   {Page::Loans, "Loans"},
};

// Keeps the content at the top of a taller page, with the stretch taking the spare height. Neither
// widget has an owner until the layout takes the content and the stack takes the page.
QWidget* withStretch(QWidget* content)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content);
    layout->addStretch(1);
    return page;
}

} // namespace

// The account is loaded through m_services because the services parameter has been moved from by
// then, so m_services must stay declared before m_account in the header. The secret store is used
// only for that load. The tester is borrowed and may be null.
CBPreferencesController::CBPreferencesController(PrefWindowServices services,
                                                 const SecretStore& secrets,
                                                 ConnectionTester* tester, Sites sites,
                                                 QWidget* parent)
    : QDialog(parent)
    , m_services(std::move(services))
    , m_tester(tester)
    , m_sites(std::move(sites))
    , m_account(OlderPreferences::loadAccount(m_services.defaults, secrets))
    , m_presentReport(&CBPreferencesController::presentWithMessageBox)
    , m_toolbarGroup(new QActionGroup(this))
    , m_pages(new QStackedWidget(this))
{
    setWindowTitle(tr("Preferences"));
    setObjectName(u"Preferences"_s);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(u"toolbar"_s);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const PageTitle& entry : kPageTitles) {
        QAction* action = toolbar->addAction(tr(entry.title));
        action->setCheckable(true);
        // The index comes from the page, not from the place in the table, so it is also what
        // changeView compares with the action's data.
        const int index = OlderPreferences::toolbarIndexOf(entry.page);
        action->setData(index);
        action->setObjectName(u"toolbar%1"_s.arg(index));
        m_toolbarGroup->addAction(action);
        // Checking an action in code does not send triggered(), so changeView can set the check
        // marks without calling itself again.
        connect(action, &QAction::triggered, this, [this, index] { changeView(index); });
    }

    auto* layout = new QVBoxLayout(this);
    // As the layout's menu bar, the toolbar runs along the top edge, outside the layout's margins.
    layout->setMenuBar(toolbar);
    layout->addWidget(m_pages, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    buildPages();
    resize(760, 620);
    changeView(1);
}

CBPreferencesController::~CBPreferencesController()
{
    // The password lives only as long as the window.
    m_account = {};
    emit releasePreferences();
}

void CBPreferencesController::changeView(int toolbarIndex)
{
    // The choice brings back its own index, which may differ from the argument. Keeping that one
    // makes the checked button match the page shown, even after an unknown position.
    const OlderPreferences::PageChoice choice = OlderPreferences::pageForToolbarIndex(toolbarIndex);
    m_page = choice.page;
    m_selectedIndex = choice.toolbarIndex;
    for (QAction* action : m_toolbarGroup->actions())
        action->setChecked(action->data().toInt() == m_selectedIndex);
    m_pages->setCurrentIndex(int(m_page));
}

QWidget* CBPreferencesController::currentPageWidget() const
{
    return m_pages->currentWidget();
}

void CBPreferencesController::setOutputMessage(const QString& message)
{
    // The view exists only once searchPage() has run. The message goes in as HTML, while
    // textViewString() reads plain text back, so the two strings need not be equal.
    if (m_textView)
        m_textView->setHtml(OlderPreferences::outputMessageHtml(message));
}

QString CBPreferencesController::textViewString() const
{
    return m_textView ? m_textView->toPlainText() : QString();
}

void CBPreferencesController::testConnection()
{
    // Without a tester the report is still made and shown, from a null string.
    const QString result = m_tester ? m_tester->testConnectionResult() : QString();
    const OlderPreferences::ConnectionReport report = OlderPreferences::connectionReport(result);
    const int pressed = m_presentReport(this, report);
    // Only the first button of a failure report opens the address; any other index, including the
    // -1 for an unknown button, just ends the test.
    if (!report.connected && pressed == 0) {
        PrefWindowServices::openWith(
            m_services.openUrl, QUrl(OlderPreferences::troubleShootingAddress(m_sites.makerSite)));
    }
}

void CBPreferencesController::openMyTAV()
{
    // The button is off in this case too, but the method is public and can be called without it.
    if (m_sites.accountSite.isEmpty())
        return;
    PrefWindowServices::openWith(m_services.openUrl, QUrl(OlderPreferences::accountPageAddress(
                                                         m_sites.accountSite, m_account.userName)));
}

// The pages made from records read their settings here, once; switching pages later only changes
// which one is visible.
void CBPreferencesController::buildPages()
{
    // Stack positions follow the Page enumeration.
    m_pages->addWidget(recordsPage(u"10"_s));
    m_pages->addWidget(withStretch(PrefLayoutViews::sortTitleView(m_services, nullptr)));
    m_pages->addWidget(withStretch(PrefLayoutViews::capitalizationView(m_services, nullptr)));
    m_pages->addWidget(recordsPage(u"100"_s));
    m_pages->addWidget(recordsPage(u"70"_s));
    m_pages->addWidget(withStretch(PrefLayoutViews::updateView(m_services, nullptr)));
    m_pages->addWidget(searchPage());
    m_pages->addWidget(recordsPage(u"90"_s));
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setObjectName(u"page%1"_s.arg(i));
}

QWidget* CBPreferencesController::recordsPage(const QString& pageId)
{
    // With an empty factory, records that name a hand-made view add nothing; buildPages places
    // three of those views as pages of their own.
    const PrefPageBuilder builder(m_services, {});
    return builder.build(PrefRecords::recordsForPage(pageId, PrefRecords::comicItemNoun()),
                         m_pages);
}

QWidget* CBPreferencesController::searchPage()
{
    QWidget* page = recordsPage(u"30"_s);
    // The cast relies on the builder giving every page a QVBoxLayout; another kind of layout would
    // leave a null pointer for the insertion below.
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());

    auto* account = new QGroupBox(tr("TAV Cloud account"), page);
    auto* form = new QFormLayout(account);
    auto* name = new QLineEdit(m_account.userName, account);
    name->setObjectName(u"userName"_s);
    name->setReadOnly(true);
    auto* password = new QLineEdit(m_account.password, account);
    password->setObjectName(u"password"_s);
    password->setEchoMode(QLineEdit::Password);
    password->setReadOnly(true);
    form->addRow(tr("User name:"), name);
    form->addRow(tr("Password:"), password);

    auto* buttons = new QHBoxLayout;
    auto* test = new QPushButton(tr("Test Connection"), account);
    test->setObjectName(u"testConnection"_s);
    // Set once: neither the tester nor the sites change after construction, so this button and the
    // next keep their state.
    test->setEnabled(m_tester != nullptr);
    connect(test, &QPushButton::clicked, this, &CBPreferencesController::testConnection);
    auto* myAccount = new QPushButton(tr("Open My Online Collection"), account);
    myAccount->setObjectName(u"openMyTAV"_s);
    myAccount->setEnabled(!m_sites.accountSite.isEmpty());
    connect(myAccount, &QPushButton::clicked, this, &CBPreferencesController::openMyTAV);
    buttons->addWidget(test);
    buttons->addWidget(myAccount);
    buttons->addStretch(1);
    form->addRow(buttons);

    m_textView = new QTextBrowser(account);
    m_textView->setObjectName(u"textView"_s);
    m_textView->setMaximumHeight(80);
    form->addRow(m_textView);

    // Above the stretch that closes the generated page.
    layout->insertWidget(layout->count() - 1, account);
    return page;
}

int CBPreferencesController::presentWithMessageBox(QWidget* parent,
                                                   const OlderPreferences::ConnectionReport& report)
{
    QMessageBox box(parent);
    box.setIcon(report.connected ? QMessageBox::Information : QMessageBox::Warning);
    box.setText(report.message);
    box.setInformativeText(report.informativeText);
    // Kept in the order of the report's titles, so a position in this list is the answer: pressing
    // the second of two gives 1. All share one role, which therefore could not tell them apart.
    QList<QPushButton*> buttons;
    for (const QString& title : report.buttons)
        buttons.append(box.addButton(title, QMessageBox::AcceptRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.constFirst());
    box.exec();
    // A button that is not in the list gives -1. That happens for a report without titles, where
    // the box supplies its own OK button.
    return int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

} // namespace cv::document

#include "moc_CBPreferencesController.cpp"
