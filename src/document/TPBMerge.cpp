/*
 * Replaces several comics with one new paperback, either on request or at the end of an add run.
 * mergeIntoTPB filters and confirms first, then records the removal, creates the paperback,
 * deletes the comics, saves and selects the result; each early return comes before anything is
 * deleted. AddAsTPBRun gathers pointers while its option is on, and finishRun drops the stale ones
 * before handing the rest to the same merge without warnings.
 */
#include "document/TPBMerge.h"

#include "document/DeletedItemsRecord.h"
#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/MainWindowPort.h"
#include "foundation/Alerts.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"

#include <algorithm>

namespace cv::document
{

namespace
{

const QString kMergeTitle = QStringLiteral("Merge into TPB");

bool isTPB(const model::CBComic* comic)
{
    return comic->valueForKey(u"IsTPB").toBool();
}

} // namespace

TPBMerge::TPBMerge(DocumentPort& document, MainWindowPort& window, Alerts& alerts,
                   const CBApplicationDelegate* metadata)
    : m_document(document)
    , m_window(window)
    , m_alerts(alerts)
    , m_metadata(metadata)
{
}

bool TPBMerge::confirmed(const std::vector<model::CBComic*>& comics, bool showWarnings) const
{
    if (!showWarnings)
        return true;
    AlertQuestion question;
    question.style = AlertStyle::Question;
    question.title = kMergeTitle;
    question.message = QStringLiteral("You are merging %1 issues into a new TPB which will remove "
                                      "the original issues from your local database. Continue?")
                           .arg(comics.size());
    // The answer is compared with the button's position: 0 is Yes, and Escape gives 1, which
    // declines.
    question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    question.defaultButton = 0;
    question.escapeButton = 1;
    return m_alerts.ask(question) == 0;
}

model::CBComic* TPBMerge::mergeIntoTPB(const std::vector<model::CBComic*>& given, bool showWarnings)
{
    // Null entries are dropped before counting, so two pointers of which one is null are too few
    // to merge.
    std::vector<model::CBComic*> comics;
    std::copy_if(given.begin(), given.end(), std::back_inserter(comics),
                 [](const model::CBComic* comic) { return comic != nullptr; });
    if (comics.size() < 2)
        return nullptr;
    // With warnings a single paperback refuses the whole merge; without them it is only left out.
    // Three comics and one paperback then merge as three, while one comic and one paperback leave
    // a single comic and the answer is nullptr.
    if (std::any_of(comics.begin(), comics.end(), isTPB)) {
        if (showWarnings) {
            m_alerts.inform(kMergeTitle,
                            QStringLiteral("One of the issues you're trying to merge "
                                           "is a TPB itself. This is not possible."),
                            AlertStyle::Warning);
            return nullptr;
        }
        std::erase_if(comics, isTPB);
        if (comics.size() < 2)
            return nullptr;
    }
    if (!confirmed(comics, showWarnings))
        return nullptr;

    // The merged comics leave the cloud as a removal's do: recorded on disk before the commit.
    QStringList hashes;
    for (const model::CBComic* comic : comics)
        hashes << comic->NimboraHash();
    DeletedItemsRecord record(m_document);
    if (!record.recordBeforeDeleting(hashes)) {
        m_alerts.inform(kMergeTitle,
                        QStringLiteral("The issues were not merged: their removal could not be "
                                       "noted for the cloud, because the settings file \"%1\" "
                                       "cannot be written.")
                            .arg(m_document.preferences().filePath()),
                        AlertStyle::Warning);
        return nullptr;
    }

    model::Context& context = m_document.context();
    // The comics must still exist here, since the paperback is built from them; they are deleted
    // further down.
    model::CBComic* paperback = model::CBComic::createTPB(comics, context);
    if (!paperback) {
        // The hashes were recorded before this attempt, and no comic has been deleted, so the
        // record is given the same set to drop.
        record.dropStillStored(QSet<QString>(hashes.cbegin(), hashes.cend()));
        return nullptr;
    }
    paperback->autoSetIncrementedIndex();
    // An id the paperback already has is kept; only 0 is taken as having none.
    if (paperback->uniqueID() == 0)
        paperback->autoSetUniqueID();
    if (m_metadata)
        paperback->setFieldDefaults(*m_metadata);

    // The list must not hold the merged comics as selected rows once they are gone: its next
    // look at the selection would read deleted objects.
    m_window.clearSelection();
    for (model::CBComic* comic : comics)
        context.deleteObject(*comic);
    saveDocumentOrTell(m_document,
                       QStringLiteral("The merge into the trade paperback is not saved yet."));
    m_document.appendToSelect(paperback);
    m_window.reloadOutlineView();
    return paperback;
}

void AddAsTPBRun::setAddAsTPB(bool on)
{
    // Notes are taken only while the option is on, and switching it off forgets them, so a run
    // that switches it on starts with an empty list.
    m_addAsTPB = on;
    if (!on)
        m_added.clear();
}

void AddAsTPBRun::noteAdded(model::CBComic* comic)
{
    if (m_addAsTPB && comic)
        m_added.push_back(comic);
}

model::CBComic* AddAsTPBRun::finishRun(TPBMerge& merge, DocumentPort& document)
{
    if (!m_addAsTPB || m_added.empty())
        return nullptr;
    // The list is emptied and the option switched off before merging, so a second call finds
    // nothing to merge, even when this one ends without a paperback.
    std::vector<model::CBComic*> added = std::exchange(m_added, {});
    m_addAsTPB = false;
    // Compared as addresses only: a comic deleted since it was added is never read.
    const std::vector<model::CBCollectible*> live = document.allItems();
    std::erase_if(added, [&live](model::CBComic* comic) {
        return std::none_of(live.begin(), live.end(),
                            [comic](const model::CBCollectible* item) { return item == comic; });
    });
    // Three comics added and one deleted since leave two, which merge; a single survivor gives
    // nullptr and stays as it is.
    return merge.mergeIntoTPB(added, false);
}

} // namespace cv::document
