/*
 * Connects the online cover, update and submit features to the menus and to the comic edit window.
 * One half registers handlers that act on the main window's selection at the moment of the
 * trigger; the other fills the edit window's hooks, which pass on the items that window hands
 * them. Both keep references to long-lived services, so those have to outlive the handlers and
 * hooks.
 */
#include "app/commands/WindowOnlineCommands.h"

#include "app/wiring/WindowAddWindow.h"
#include "document/DocumentCommands.h"
#include "document/MainWindowPort.h"
#include "document/MenuValidation.h"
#include "document/SearchQueue.h"
#include "foundation/Alerts.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"

using namespace Qt::StringLiterals;

namespace cv::app
{

namespace
{

std::vector<model::CBComic*> selectedComics(const document::MainWindowPort& window)
{
    // Keeps the order of the selection and leaves out objects that are not comics, so the result
    // may be empty.
    std::vector<model::CBComic*> comics;
    for (model::Object* object : window.selectedObjects()) {
        if (auto* comic = dynamic_cast<model::CBComic*>(object))
            comics.push_back(comic);
    }
    return comics;
}

void mergeIntoPaperback(const WindowOnlineCommands::Services& services, Alerts& alerts)
{
    // A merge that reports false ends the command here, with no refresh and no question.
    if (!services.commands.tpbMerge().mergeIntoTPB(selectedComics(services.window), true))
        return;
    // Runs before the question, so the refresh does not wait for the user's answer.
    if (services.afterCommand)
        services.afterCommand();
    AlertQuestion offer;
    offer.style = AlertStyle::Question;
    offer.title = u"Merge into TPB"_s;
    offer.message = u"Would you like to update the new TPB from Ostrel?"_s;
    offer.buttons = {u"Yes"_s, u"No"_s};
    offer.escapeButton = 1;
    // ask() gives the button's index: 0 is Yes, 1 is No and also Escape, so only an explicit Yes
    // starts the update.
    if (alerts.ask(offer) == 0)
        services.commands.updateAndLink().updateSelectedRootItems();
}

} // namespace

void WindowOnlineCommands::route(const Services& services)
{
    // This helper is used only during the call, so it may hold services by reference; the handlers
    // it stores outlive the call and must not.
    const auto handle = [&services](const QString& name, std::function<void()> run) {
        services.registry.setHandler(name, [run = std::move(run)](QAction*) { run(); });
    };
    OnlineItemWindows& items = services.items;
    document::MainWindowPort& window = services.window;
    const auto findCover = [&items, &window] {
        items.findFrontCover(window.currentSelectedCollectible());
    };
    handle(QLatin1String(document::MenuActions::kSearchImages), findCover);
    handle(QLatin1String(mainwindow::MenuActionNames::kTableMenuFindCover), findCover);
    const auto uploadCover = [&items, &window] {
        items.uploadFrontCover(window.currentSelectedCollectible());
    };
    handle(QLatin1String(document::MenuActions::kUploadCoverSelectedItem), uploadCover);
    handle(QLatin1String(mainwindow::MenuActionNames::kTableMenuUploadCover), uploadCover);
    // The whole Services value is copied into the handler because the parameter may be gone when
    // the command runs.
    handle(QLatin1String(mainwindow::MenuActionNames::kTableMenuMergeIntoTPB),
           [services, &alerts = items.alerts()] { mergeIntoPaperback(services, alerts); });
}

void WindowOnlineCommands::addEditHooks(CBComicEditWindow::Settings& settings,
                                        const Services& services)
{
    OnlineItemWindows& items = services.items;
    settings.findCover = [&items](const model::CBCollectible& item, int tag,
                                  const CoverWells::SearchSetup& setup) -> std::optional<QString> {
        // No value tells the caller that the item is not a comic, so no search was made.
        const auto* comic = dynamic_cast<const model::CBComic*>(&item);
        if (!comic)
            return std::nullopt;
        return items.findCover(
            *comic, {tag, setup.imageType, setup.notifyServer, setup.additionalKeywords});
    };
    // Items other than comics are passed on too, with an empty image location; the error text is
    // filled through the caller's reference.
    settings.uploadCover = [&items](model::CBCollectible& item, QString& error) {
        const auto* comic = dynamic_cast<const model::CBComic*>(&item);
        return items.uploadCover(
            item, comic ? comic->frontCoverImageLocationForUpload() : QString(), error);
    };
    // An update goes through a search queue built from the comics, while a submit below hands them
    // over directly.
    settings.updateItems = [&items](const QList<model::CBComic*>& comics) {
        items.runUpdate(document::SearchQueues::toUpdate({comics.begin(), comics.end()}));
    };
    settings.submitItems = [&items](const QList<model::CBComic*>& comics) {
        items.runSubmit({comics.begin(), comics.end()});
    };
    settings.addPaperbackIssues = [&addWindow = services.addWindow] {
        const std::vector<model::CBComic*> added = addWindow.runForPaperbackIssues();
        return QList<model::CBComic*>(added.begin(), added.end());
    };
    settings.findStoryCover = [&items](const model::CBComicStory& story) {
        return items.findStoryCover(story);
    };
}

} // namespace cv::app
