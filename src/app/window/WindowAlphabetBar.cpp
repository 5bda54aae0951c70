#include "app/window/WindowAlphabetBar.h"

#include "document/PreferenceKeys.h"
#include "mainwindow/covers/AlphabetModel.h"
#include "mainwindow/folders/DocumentFolderEnvironment.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "registry/CBApplicationDelegate.h"

#include <QAction>
#include <QMenu>

namespace cv::app
{

const QStringList& WindowAlphabetBar::fieldMenuColumns()
{
    // The fields whose values people look up by their first letter; the series first, as it is
    // what a comic is filed under.
    static const QStringList columns{
        QStringLiteral("Series"),    QStringLiteral("Title"),  QStringLiteral("Publisher"),
        QStringLiteral("StoryArc"),  QStringLiteral("Writer"), QStringLiteral("Artist"),
        QStringLiteral("Character"), QStringLiteral("Genres"), QStringLiteral("Tags")};
    return columns;
}

WindowAlphabetBar::WindowAlphabetBar(mainwindow::CBLayoutWindowController& window, AlphabetBar& bar,
                                     const CBApplicationDelegate& registry,
                                     const document::UserDefaults& defaults)
    : m_window(window)
    , m_bar(&bar)
{
    fillFieldMenu(registry);

    // The tree fetched its items while the lists were bound, before this existed: the bar takes
    // their letters now and every later fetch's as it comes.
    mainwindow::DocumentFolderEnvironment& environment = m_window.lists()->folderEnvironment();
    bar.setFirstLetters(environment.alphabetBarFirstLetters());
    environment.setAlphabetBarListener([this](const QStringList& firstLetters) {
        if (m_bar)
            m_bar->setFirstLetters(firstLetters);
    });
    connect(&bar, &AlphabetBar::selectionChanged, this, &WindowAlphabetBar::selectionChanged);

    // The actions are this object's, so they leave the menu with it.
    m_showHide = new QAction(this);
    m_showHide->setObjectName(QStringLiteral("showAlphabetBar"));
    m_window.viewMenu()->addAction(m_showHide);
    connect(m_showHide, &QAction::triggered, this, &WindowAlphabetBar::toggleShown);
    retitleShowHide();

    if (document::hideAlphabetBar(defaults))
        toggleShown();
}

WindowAlphabetBar::~WindowAlphabetBar()
{
    if (mainwindow::DocumentLists* lists = m_window.lists())
        lists->folderEnvironment().setAlphabetBarListener({});
}

void WindowAlphabetBar::fillFieldMenu(const CBApplicationDelegate& registry)
{
    bool separated = false;
    for (const QString& columnKey : fieldMenuColumns()) {
        // A renamed field shows under its new name; the menu item keeps the column key. A field
        // the registry does not know is left out.
        const QString name = registry.fieldNameMetadataForColumnKey(columnKey).fieldName;
        if (name.isEmpty())
            continue;
        const bool separate = !separated && !m_bar->fieldMenu()->isEmpty();
        m_bar->addFieldMenuItem(columnKey, name, separate);
        separated = separated || separate;
    }
}

void WindowAlphabetBar::selectionChanged(int selection)
{
    // The tree is built afresh with the new letter; it finds the chosen folder and the selected
    // items again by their identifiers, and the list, the cover views and the status line
    // follow the folder as after any rebuild.
    mainwindow::DocumentLists* lists = m_window.lists();
    if (!lists)
        return;
    lists->folderEnvironment().setAlphabetSelection(selection);
    lists->reloadOutlineView();
}

void WindowAlphabetBar::toggleShown()
{
    if (!m_bar)
        return;
    m_bar->toggleShown();
    retitleShowHide();
}

void WindowAlphabetBar::retitleShowHide()
{
    if (m_bar && m_showHide)
        m_showHide->setText(m_bar->isHidden() ? tr("Show Alphabet Bar") : tr("Hide Alphabet Bar"));
}

} // namespace cv::app

#include "moc_WindowAlphabetBar.cpp"
