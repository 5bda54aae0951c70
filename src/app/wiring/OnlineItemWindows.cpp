/*
 * Runs the online jobs for owned comics: a batch update, a submission, cover searches and a cover
 * upload. Each job asks the services for the shared environment, builds its controller and any
 * window as locals, and waits in a nested event loop until the work is over, so the signal
 * handlers can hold references to those locals. Without an environment the jobs end early, except
 * the update settings, which still show with an empty maker site. Updates and cover uploads borrow
 * the shared network and settings in an environment of their own with silent alerts, and report
 * the outcome themselves.
 */
#include "app/wiring/OnlineItemWindows.h"

#include "app/wiring/ComicImageSearchTerms.h"
#include "document/SearchQueue.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "foundation/QtScheduler.h"
#include "foundation/UrlOpener.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/xml/ItemXmlWriter.h"
#include "online/AddUpdateSettings.h"
#include "online/CBSearchComic.h"
#include "online/ComicItemSearch.h"
#include "online/ComicUpdateApplier.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "online/SearchImagesController.h"
#include "online/SubmitController.h"
#include "online/UpdateAutomaticallyController.h"
#include "online/widgets/CBAddUpdateWindowController.h"
#include "online/widgets/SearchImagesWindow.h"
#include "online/widgets/SubmitProgressWindow.h"
#include "online/widgets/UpdateProgressWindow.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace cv::app
{

namespace
{

constexpr char kAutoStartSearchImages[] = "kPreferencesAutoStartSearchImages";
const QString kUploadTitle = u"Cover Upload to TAV Cloud"_s;
const QString kUploadPath = u"/xml/comics/uploadfile.php"_s;

// A reason as a sentence of its own.
QString sentence(QString text)
{
    // Indexing the first character needs a non-empty text. "server busy" becomes "Server busy.",
    // and an empty reason becomes just a full stop.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + u'.';
}

// A cover upload reports through its caller's own alert: the submission it rides on says nothing
// and opens no page.
class QuietAlerts final : public Alerts
{
public:
    // Answers at once with 0 and shows nothing, so a run is never held up by a question. runUpdate
    // uses this class as well, because its report is the only message the user should get.
    int ask(const AlertQuestion&) override { return 0; }
};

class NoOpener final : public UrlOpener
{
public:
    // False tells the caller that no page was opened.
    bool openUrl(const QUrl&) override { return false; }
};

// The covers are passed in rather than read from the comic because the callers differ: runSubmit
// gives both of the comic's images, while uploadCover gives the one it was handed and an empty
// back cover.
SubmitItem submitItem(const model::CBComic& comic, const CBApplicationDelegate& metadata,
                      const QString& frontCover, const QString& backCover)
{
    SubmitItem item;
    item.outlineTitle = comic.outlineTitle();
    item.submissionXML = model::ItemXmlWriter::forEnvironment(metadata, nullptr).toXMLString(comic);
    item.frontCoverImageLocation = frontCover;
    item.backCoverImageLocation = backCover;
    return item;
}

} // namespace

OnlineItemWindows::OnlineItemWindows(Services services)
    : m_services(std::move(services))
{
}

OnlineEnvironment* OnlineItemWindows::environment() const
{
    // Null when no function was supplied or when it returns null. It is asked again for each job,
    // and callers must test the result before using it.
    return m_services.environment ? m_services.environment() : nullptr;
}

bool OnlineItemWindows::autoStartSearch() const
{
    // Read from the defaults for each search window, so a changed preference applies to the next
    // search.
    return m_services.defaults.boolValue(QString::fromLatin1(kAutoStartSearchImages));
}

bool OnlineItemWindows::runUpdateSettings()
{
    // The environment is only needed for the maker site here, so the sheet also works without one.
    const OnlineEnvironment* online = environment();
    AddUpdateSettings settings(m_services.defaults);
    CBAddUpdateWindowController window(settings, m_services.urlOpener,
                                       online ? online->settings().makerSite() : QString(),
                                       m_services.parent);
    window.setUpdateOnlyLayout(true);
    bool proceed = false;
    // Connected before the modal loop starts. Closing the sheet without this signal leaves the
    // result false.
    QObject::connect(&settings, &AddUpdateSettings::proceedWithUpdate,
                     [&proceed] { proceed = true; });
    window.showModal();
    return proceed;
}

void OnlineItemWindows::runUpdate(const std::vector<document::QueuedSearch>& searches)
{
    OnlineEnvironment* online = environment();
    if (!online)
        return;
    // The run's report is the one alert: a query that cannot connect says so there.
    QuietAlerts quiet;
    // Network and settings are shared with the add window; only the alerts are replaced. Limits
    // and temporary folder are not constructor arguments, so they have to be copied over
    // separately.
    OnlineEnvironment updateEnvironment(online->network(), online->settings(), quiet,
                                        m_services.urlOpener);
    updateEnvironment.setLimits(online->limits());
    updateEnvironment.setTemporaryFolder(online->temporaryFolder());
    // Scheduler, applier, controller and window are declared in order of dependence: each is
    // destroyed before the objects it was built on.
    QtScheduler scheduler;
    ComicUpdateApplier applier(updateEnvironment, m_services.metadata, m_services.defaults);
    UpdateAutomaticallyController controller(scheduler, applier);
    for (const document::QueuedSearch& queued : searches) {
        // Queued items that are not comics are left out of the run without a message.
        auto* comic = dynamic_cast<model::CBComic*>(queued.item);
        if (!comic)
            continue;
        // A queued section that is a story narrows the search to that story; otherwise the search
        // is for the whole comic.
        auto* story = dynamic_cast<model::CBComicStory*>(queued.section);
        controller.addToSearchQueue(
            story ? ComicItemSearch::generateSearchWithStory(updateEnvironment, *comic, *story)
                  : ComicItemSearch::generateSearch(updateEnvironment, *comic));
    }
    UpdateProgressWindow window(controller, m_services.parent);
    // Connected before the start so that a run which ends at once is still saved and reported.
    // Saving and refreshing come before the report, so the list is already up to date while the
    // user reads it, and the controller is told last that the report was answered.
    QObject::connect(&controller, &UpdateAutomaticallyController::ended, &window, [&] {
        if (m_services.save)
            m_services.save();
        if (m_services.refresh)
            m_services.refresh();
        m_services.alerts.inform(controller.reportTitle(), controller.reportMessage());
        controller.reportAnswered();
    });
    controller.startSearching();
    // A run that ended inside startSearching has already been reported, so no window is shown for
    // it.
    if (controller.isRunning())
        window.showModal();
}

void OnlineItemWindows::runSubmit(const std::vector<model::CBComic*>& comics)
{
    OnlineEnvironment* online = environment();
    if (!online || comics.empty())
        return;
    QList<SubmitItem> items;
    // The pointers are dereferenced unchecked, so the list must not contain null.
    for (const model::CBComic* comic : comics)
        items.append(submitItem(*comic, m_services.metadata,
                                comic->frontCoverImageLocationForUpload(),
                                comic->backCoverImageLocation()));
    // Uses the shared environment itself, so this job keeps the user's normal alerts and page
    // opener, unlike uploadCover.
    SubmitController controller(*online);
    // A submission may take the server longer than a query: six times a query's time-out.
    controller.setSubmissionTimeout(online->limits().timeout * 6);
    controller.setCollectibles(items);
    SubmitProgressWindow window(controller, m_services.parent);
    controller.submitCollectibles();
    // As in runUpdate, the window only shows when work is still pending after the start.
    if (controller.isRunning())
        window.showModal();
}

std::optional<QString> OnlineItemWindows::findCover(const model::CBComic& comic,
                                                    const CoverSearch& search)
{
    OnlineEnvironment* online = environment();
    if (!online)
        return std::nullopt;
    SearchImagesController controller(*online);
    // Keywords, parameters and options are all set before the window loads, because loading may
    // start the search straight away when the preference asks for it.
    QList<CBImageKeyword> keywords = ComicImageSearchTerms::keywords(comic);
    if (search.additionalKeywords)
        keywords += ComicImageSearchTerms::additionalKeywords();
    controller.setKeywords(keywords);
    QList<CBImageParam> params = ComicImageSearchTerms::imageParams(comic);
    if (!search.imageType.isEmpty())
        params.append({u"imagetype"_s, search.imageType});
    controller.setImageParams(params);
    controller.setNotificationParams(ComicImageSearchTerms::notificationParams(comic));
    controller.setDoNotifyServer(search.notifyServer);
    controller.setHideSearchPanel(false);
    SearchImagesWindow window(controller, m_services.parent);
    window.load(autoStartSearch());
    // Both tests are needed: the user must have committed the window, and the controller must hold
    // a file. Anything else counts as no choice.
    if (window.showModal() != CBWindowController::kCommitted || controller.filePath().isEmpty())
        return std::nullopt;
    return controller.filePath();
}

// Differs from findCover in sending story keywords alone, without image or notification
// parameters.
std::optional<QString> OnlineItemWindows::findStoryCover(const model::CBComicStory& story)
{
    OnlineEnvironment* online = environment();
    if (!online)
        return std::nullopt;
    SearchImagesController controller(*online);
    controller.setKeywords(ComicImageSearchTerms::storyKeywords(story));
    controller.setDoNotifyServer(false);
    controller.setHideSearchPanel(false);
    SearchImagesWindow window(controller, m_services.parent);
    window.load(autoStartSearch());
    if (window.showModal() != CBWindowController::kCommitted || controller.filePath().isEmpty())
        return std::nullopt;
    return controller.filePath();
}

void OnlineItemWindows::findFrontCover(model::CBCollectible* item)
{
    auto* comic = dynamic_cast<model::CBComic*>(item);
    if (!comic)
        return;
    // The default search adds no image type and no additional keywords, and it notifies the
    // service.
    const std::optional<QString> file = findCover(*comic, CoverSearch{});
    if (!file)
        return;
    // When the picture cannot be loaded, the user is warned and nothing is saved or refreshed.
    if (!comic->loadCoverFromFile(*file, 1)) {
        m_services.alerts.inform(u"Find Cover Image"_s,
                                 u"The picture could not be taken as the cover."_s,
                                 AlertStyle::Warning);
        return;
    }
    if (m_services.save)
        m_services.save();
    if (m_services.refresh)
        m_services.refresh();
}

bool OnlineItemWindows::uploadCover(model::CBCollectible& item, const QString& frontCover,
                                    QString& error)
{
    const auto* comic = dynamic_cast<const model::CBComic*>(&item);
    const OnlineEnvironment* online = environment();
    if (frontCover.isEmpty()) {
        error = u"No cover specified"_s;
        return false;
    }
    if (!comic || !online) {
        error = u"The online database cannot be reached."_s;
        return false;
    }
    QuietAlerts quiet;
    NoOpener noOpener;
    OnlineEnvironment uploadEnvironment(online->network(), online->settings(), quiet, noOpener);
    uploadEnvironment.setLimits(online->limits());
    SubmitController controller(uploadEnvironment);
    controller.setCollectibles({submitItem(*comic, m_services.metadata, frontCover, {})});
    QEventLoop loop;
    // The loop takes the place of a progress window: it keeps the call blocking until the
    // controller has finished.
    QObject::connect(&controller, &SubmitController::finished, &loop, &QEventLoop::quit);
    // The upload's own answer decides: an accepted submission whose picture did not arrive is no
    // uploaded cover.
    int uploaded = 0;
    bool uploadFailed = false;
    // The network is shared, so the handler sees replies from other requests too. With the loop as
    // context object, the connection ends when this method returns, and later replies cannot reach
    // the local counters.
    QObject::connect(
        &online->network(), &QNetworkAccessManager::finished, &loop, [&](QNetworkReply* reply) {
            // Only the end of the path is compared, so "/shop/xml/comics/uploadfile.php" matches
            // too, while the submission's own reply does not count as an upload unless it has that
            // ending.
            if (!reply->url().path().endsWith(kUploadPath))
                return;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A reply without an HTTP status yields 0, so the network error decides there. Status
            // 200 without an error counts as uploaded; 404 marks the upload as failed.
            if (reply->error() == QNetworkReply::NoError && status < 400)
                ++uploaded;
            else
                uploadFailed = true;
        });
    controller.submitCollectibles();
    // If the submission finished inside the call above, quit has already been sent and would have
    // no effect on a loop started afterwards, which would then wait forever.
    if (controller.isRunning())
        loop.exec();
    // The reasons are tested from the most specific to the least: a failed item with its own text,
    // then a missing submission id, then the picture itself.
    if (!controller.failedItems().isEmpty()) {
        error = sentence(SubmitController::failureText(controller.failedItems().first().failure));
        return false;
    }
    if (controller.submissionIDs().isEmpty()) {
        error = u"The online database did not accept the comic."_s;
        return false;
    }
    // One failed upload is enough to fail the call, even if another succeeded, and so is no upload
    // reply at all.
    if (uploadFailed || uploaded == 0) {
        error = u"The picture did not reach the online database."_s;
        return false;
    }
    return true;
}

void OnlineItemWindows::uploadFrontCover(model::CBCollectible* item)
{
    const auto* comic = dynamic_cast<const model::CBComic*>(item);
    if (!comic)
        return;
    QString error;
    const bool uploaded = uploadCover(*item, comic->frontCoverImageLocationForUpload(), error);
    // A single button, so the answer is ignored. The message covers both outcomes, since
    // uploadCover shows nothing itself.
    m_services.alerts.ask({AlertStyle::Information,
                           {},
                           kUploadTitle,
                           uploaded ? u"Cover uploaded successfully."_s
                                    : u"Error while uploading cover. %1"_s.arg(error),
                           {u"OK"_s},
                           0,
                           0});
}

} // namespace cv::app
