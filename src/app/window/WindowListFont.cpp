#include "app/window/WindowListFont.h"

#include "app/lifecycle/AppKeys.h"
#include "app/lifecycle/CBApplication.h"
#include "document/UserDefaults.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"

#include <QAction>
#include <QFontDialog>
#include <QMenu>

namespace cv::app
{

WindowListFont::WindowListFont(mainwindow::CBLayoutWindowController& window,
                               document::UserDefaults& defaults,
                               mainwindow::ActionRegistry& actions, QMenu* viewMenu)
    : m_window(window)
    , m_defaults(defaults)
{
    actions.setHandler(QLatin1String(kModifyFont), [this](QAction*) { modifyFont(); });
    if (viewMenu) {
        m_item = new QAction(tr("List Font..."), viewMenu);
        actions.bind(m_item, QLatin1String(kModifyFont));
        viewMenu->addAction(m_item);
    }
    CBApplication* application = CBApplication::shared();
    if (application)
        connect(application, &CBApplication::defaultFontChanged, this,
                [this, application] { applyFont(application->defaultFont()); });
    // The database opens with the font the user chose last; setting it stores it again.
    if (const std::optional<QFont> stored = storedFont(m_defaults))
        setListFont(*stored);
    // The application tells only of a change: a new window takes the font in force.
    if (application)
        applyFont(application->defaultFont());
}

WindowListFont::~WindowListFont()
{
    delete m_item.data();
}

std::optional<QFont> WindowListFont::storedFont(const document::UserDefaults& defaults)
{
    const QString name = defaults.stringValue(QLatin1String(AppKeys::kFontName));
    const double size = defaults.value(QLatin1String(AppKeys::kFontPointSize)).toDouble();
    if (name.isEmpty() || !(size > 0))
        return std::nullopt;
    QFont font(name);
    font.setPointSizeF(size);
    return font;
}

void WindowListFont::setListFont(const QFont& font)
{
    if (CBApplication* application = CBApplication::shared()) {
        // The application stores it while a database is open and tells every window.
        application->setDefaultFont(font);
        return;
    }
    m_defaults.setValue(QLatin1String(AppKeys::kFontName), font.family());
    m_defaults.setValue(QLatin1String(AppKeys::kFontPointSize), font.pointSizeF());
    applyFont(font);
}

QFont WindowListFont::listFont() const
{
    const mainwindow::DocumentLists* lists = m_window.lists();
    return lists && lists->listView() ? lists->listView()->font() : QFont();
}

void WindowListFont::modifyFont()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, listFont(), &m_window, tr("List Font"));
    if (chosen)
        setListFont(font);
}

void WindowListFont::applyFont(const QFont& font)
{
    mainwindow::DocumentLists* lists = m_window.lists();
    if (!lists || !lists->listView())
        return;
    // The rows take the font's line height: the view measures its first row again.
    lists->listView()->setFont(font);
    lists->listView()->doItemsLayout();
}

} // namespace cv::app

#include "moc_WindowListFont.cpp"
