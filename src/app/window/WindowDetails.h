#pragma once

#include "app/window/WindowStatistics.h"
#include "folders/CBTemplateManager.h"
#include "folders/DetailsLinkHandler.h"
#include "foundation/QtScheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class QModelIndex;
class QPoint;
class QTabBar;

namespace cv
{
class CBApplicationDelegate;
class CBFolder;
class DetailsPane;
class DetailsView;
struct DetailsSubject;
} // namespace cv

namespace cv::document
{
class UserDefaults;
}

namespace cv::model
{
class CBCollectible;
class Context;
class Reflectable;
} // namespace cv::model

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

class DetailsContextMenu;
class RatingPopup;

// The detail area of a document window: the selected item's details page, rendered with the
// chosen view template, and the statistics of one field, under a Details/Statistics tab bar. The
// page follows the list's selection (a story shows its comic's page); links go through the link
// policy and are carried out here: the rating popup, the read toggle and the image popup change
// or show the item, the cover search runs the window's command of that name, web, mail and the
// item's own files open outside. The pane's context menu chooses the view template. Made once the
// window's lists are bound; the window keeps it as a document part.
class WindowDetails final : public QObject, private DetailsLinkHandler
{
    Q_OBJECT
public:
    struct Services {
        model::Context& context;
        const CBApplicationDelegate& registry;
        document::UserDefaults& defaults;
        // The application's "Templates" folder.
        QString templateFolder;
        // Opens an address outside the program (web, mail, local files).
        std::function<void(const QUrl&)> openUrl;
    };

    // With `useWebEngine` (and the web engine module at hand) the page shows in a web engine,
    // otherwise in a text browser.
    WindowDetails(mainwindow::CBLayoutWindowController& window, Services services,
                  bool useWebEngine);
    ~WindowDetails() override;

    DetailsPane& pane() const { return *m_pane; }
    QTabBar* tabBar() const { return m_tabs; }
    WindowStatistics& statistics() const { return *m_statistics; }
    // The statistics are the face shown.
    bool showsStatistics() const;
    const CBTemplateManager& templates() const { return m_templates; }
    // The link window's previews choose their variant here.
    CBTemplateManager& templates() { return m_templates; }

    // The item the page shows; nullptr when none.
    model::CBCollectible* currentCollectible() const { return m_current; }
    // Shows the page of the list's current selection again (after a change to the item).
    void refresh();
    // Shows the details of the list's row `index` (a cover view asked).
    void showDetailsOf(const QModelIndex& index);
    // A view asks for the Details (0) or Statistics (1) face; ignored while a KeptTab lives.
    void requestTab(int tab);

    // What the links and the context menu reach of the window's commands, set once they exist.
    struct Commands {
        // Runs the window's command of that name (the cover search: "searchImages").
        std::function<void(const QString& name)> dispatch;
        // Writes the database's changes.
        std::function<void()> save;
    };
    void setCommands(Commands commands) { m_commands = std::move(commands); }

    // The pane's context menu, opened at `globalPos` without waiting.
    void popupContextMenu(const QPoint& globalPos);
    DetailsContextMenu& contextMenu() const { return *m_contextMenu; }
    // The rating popup while it is open; null otherwise.
    RatingPopup* ratingPopup() const;
    // The image popup last opened; null before the first.
    QWidget* imagePopup() const { return m_imagePopup; }

    // While one lives, the detail area keeps its face: the list selects its rows again after a
    // rebuild, which is not the user choosing an item.
    class KeptTab
    {
    public:
        explicit KeptTab(WindowDetails& details)
            : m_details(details)
            , m_wasKept(std::exchange(details.m_tabKept, true))
        {
        }
        ~KeptTab() { m_details.m_tabKept = m_wasKept; }
        KeptTab(const KeptTab&) = delete;
        KeptTab& operator=(const KeptTab&) = delete;

    private:
        WindowDetails& m_details;
        bool m_wasKept;
    };

private:
    LinkContext linkContext() const override;
    void performLinkAction(const LinkDecision& decision) override;

    void selectionChanged();
    // The rating popup for the shown item; an open one is committed first.
    void editRating();
    void commitRating(model::CBCollectible* item, int rating);
    void toggleRead();
    void showImage(const QString& source);
    // After the item changed: saved, the list rebuilt and the page shown again.
    void itemChanged();
    void showDetailsFor(model::Reflectable* object);
    DetailsSubject subjectFor(model::Reflectable* object);
    void makeStatistics();

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
    QtScheduler m_scheduler;
    CBTemplateManager m_templates;
    QPointer<QWidget> m_container;
    DetailsPane* m_pane = nullptr;
    QTabBar* m_tabs = nullptr;
    std::unique_ptr<WindowStatistics> m_statistics;
    bool m_tabKept = false;
    model::CBCollectible* m_current = nullptr;
    Commands m_commands;
    DetailsContextMenu* m_contextMenu = nullptr;
    QPointer<RatingPopup> m_ratingPopup;
    QPointer<QWidget> m_imagePopup;
};

} // namespace cv::app
