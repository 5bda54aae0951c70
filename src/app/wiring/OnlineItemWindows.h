#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class OnlineEnvironment;
class UrlOpener;
} // namespace cv

namespace cv::document
{
struct QueuedSearch;
class UserDefaults;
} // namespace cv::document

namespace cv::model
{
class CBCollectible;
class CBComic;
class CBComicStory;
} // namespace cv::model

namespace cv::app
{

// The online database's windows that act on owned comics: the update run with its settings
// sheet, the submission, the cover image search and the cover upload. Each runs modally over the
// document window and uses the add window's network and the user's online settings.
class OnlineItemWindows
{
public:
    struct Services {
        // The add window's; it outlives this.
        std::function<OnlineEnvironment*()> environment;
        const CBApplicationDelegate& metadata;
        document::UserDefaults& defaults;
        Alerts& alerts;
        UrlOpener& urlOpener;
        QWidget* parent;
        // Writes the database's changes; a failure is shown to the user.
        std::function<void()> save;
        // The list and the details show the items as they are now.
        std::function<void()> refresh;
    };

    explicit OnlineItemWindows(Services services);

    // The update settings in their update-only layout; true when the user confirmed them.
    bool runUpdateSettings();
    // Updates the queued comics (and paperback sections) one after the other in the update
    // window; the database is saved and the report shown when the run ends.
    void runUpdate(const std::vector<document::QueuedSearch>& searches);
    // Sends the comics to the submission window, with their covers.
    void runSubmit(const std::vector<model::CBComic*>& comics);

    // Which cover a search is for: the well's tag and what the edit window's well asks for.
    struct CoverSearch {
        int tag = 1;
        QString imageType;        // "imagetype" parameter; empty for none
        bool notifyServer = true; // tell the service which picture was used
        bool additionalKeywords = false;
    };
    // The cover image search for a comic; the JPEG the user chose, or nothing.
    std::optional<QString> findCover(const model::CBComic& comic, const CoverSearch& search);
    // The same for one story of a comic; the service is not told.
    std::optional<QString> findStoryCover(const model::CBComicStory& story);
    // "Find Cover Image" for the current item: the chosen picture becomes its front cover and
    // the database is saved.
    void findFrontCover(model::CBCollectible* item);

    // Sends the item with `frontCover` to the online database and uploads that cover under the
    // submission; false with the reason when either failed. Shows no window.
    bool uploadCover(model::CBCollectible& item, const QString& frontCover, QString& error);
    // "Upload Cover Image" for the current item: uploads its front cover and says how it went.
    void uploadFrontCover(model::CBCollectible* item);

    Alerts& alerts() const { return m_services.alerts; }

private:
    OnlineEnvironment* environment() const;
    bool autoStartSearch() const;

    Services m_services;
};

} // namespace cv::app
