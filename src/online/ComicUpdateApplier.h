#pragma once

#include "model/xml/ComicReplyReader.h"
#include "online/UpdateApplier.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace cv
{

class CBApplicationDelegate;
class CBSearchComic;
class CBSearchResultProgressDelegate;
class CoverDownloadQueue;
class OnlineEnvironment;
enum class ImageDownloadError;

namespace document
{
class UserDefaults;
}

// Applies a finished details query to the comic it was made for: the images the update settings
// choose are downloaded one after the other without blocking, then the reply is loaded into the
// comic without overwriting what it holds (the settings decide per field), the downloaded images
// become its covers and its quick-search text is rebuilt. The outcome and its order are those of
// a blocking refresh; only the waiting is gone.
class ComicUpdateApplier : public QObject, public UpdateApplier
{
    Q_OBJECT
public:
    // All must outlive the applier.
    ComicUpdateApplier(OnlineEnvironment& environment, const CBApplicationDelegate& metadata,
                       const document::UserDefaults& defaults, QObject* parent = nullptr);
    ~ComicUpdateApplier() override;

    // Hears the status line and progress of each image download; may be none.
    void setProgressDelegate(CBSearchResultProgressDelegate* delegate) { m_progress = delegate; }

    QString itemTitle(const CBSearch& search) const override;
    // A query without a comic, without a reply, or whose reply is not a details document changes
    // nothing and is done at once. A new apply while one waits for its images stops that one,
    // which is done unchanged.
    void applyDetails(CBSearch& search, Done done) override;

private:
    struct Pending {
        QPointer<CBSearchComic> search;
        QString detailXML;
        Done done;
        model::DownloadedCovers covers;
    };

    void onCoverFinished(int coverType, const QString& filePath);
    void finish();
    void abandonPending();

    OnlineEnvironment& m_environment;
    const CBApplicationDelegate& m_metadata;
    const document::UserDefaults& m_defaults;
    CoverDownloadQueue* m_covers = nullptr;
    CBSearchResultProgressDelegate* m_progress = nullptr;
    std::optional<Pending> m_pending;
};

} // namespace cv
