/*
 * Turns issues found online into comics of the context and tells whether a found issue is already
 * held. An add passes through the duplicate question, the creation and loading of a new comic, its
 * defaults and the list of comics to select. The set of owned ids serves the quick id test alone;
 * it is built on demand and dropped after an add or a reported change. A run ends with
 * finishAdding, because adds made since the last interval save are still unsaved.
 */
#include "document/OnlineItemAdder.h"

#include "foundation/Alerts.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv::document
{

namespace
{

Q_LOGGING_CATEGORY(lcAdd, "cv.document.add")

// The leading digits of a text as a number; 0 when it starts with none ("12a" reads 12).
double leadingNumber(const QString& text)
{
    static const QRegularExpression digits(u"^\\s*(\\d+)"_s);
    const QRegularExpressionMatch match = digits.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

// Raises a flag for the length of a scope, also when the scope is left by an exception.
class FlagScope
{
public:
    explicit FlagScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagScope() { m_flag = false; }
    // A copy would lower the flag at its own end while the first scope is still running.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

// The observer writes m_ownedIds through `this`. m_changes is the last member, so it is built
// after that set and destroyed before it.
OnlineItemAdder::OnlineItemAdder(model::Context& context, const CBApplicationDelegate& metadata,
                                 Alerts& alerts)
    : m_context(context)
    , m_metadata(metadata)
    , m_alerts(alerts)
    , m_changes(
          m_context.addChangeObserver([this](const model::ChangeSet&) { m_ownedIds.reset(); }))
{
}

std::vector<model::CBComic*> OnlineItemAdder::allComics()
{
    model::FetchRequest request;
    request.entityName = u"Comic"_s;
    std::vector<model::CBComic*> comics;
    for (model::Object* object : m_context.fetch(request).objects) {
        if (auto* comic = dynamic_cast<model::CBComic*>(object))
            comics.push_back(comic);
    }
    return comics;
}

QSet<QString> OnlineItemAdder::gatherOwnedIds()
{
    QSet<QString> ids;
    for (const model::CBComic* comic : allComics()) {
        ids.insert(comic->TAVID());
        for (const model::CBComicStory* section : comic->rankedStories())
            ids.insert(section->TAVID());
    }
    // Items without an online id put an empty text into the set; it is no id and must not count as
    // owned.
    ids.remove(QString());
    return ids;
}

bool OnlineItemAdder::resultExistsInDatabase(const QString& onlineId)
{
    if (onlineId.isEmpty())
        return false;
    if (!m_ownedIds)
        m_ownedIds = gatherOwnedIds();
    return m_ownedIds->contains(onlineId);
}

bool OnlineItemAdder::equivalentInDatabase(const OnlineResult& result)
{
    // A missing key gives an empty text, which sameText accepts as no condition.
    const auto detail = [&](const char16_t* key) {
        return result.details.value(QString::fromUtf16(key));
    };
    const QString series = detail(u"seriesTitle");
    const QString number = detail(u"issueNumber");
    const QString extension = detail(u"issueExtension");
    const QString format = detail(u"issueFormat");
    QString edition = detail(u"issueEdition");
    edition.remove(u'"');
    const auto sameText = [](const QString& wanted, const QString& held) {
        return wanted.isEmpty() || wanted == held;
    };
    for (const model::CBComic* comic : allComics()) {
        // Only a comic's own id counts here. A result known merely as a section passes
        // resultExistsInDatabase but raises no duplicate question.
        if (comic->TAVID() != result.onlineId)
            continue;
        if (!sameText(series, comic->seriesString()) ||
            !sameText(extension, comic->IssueExtension()) ||
            !sameText(format, comic->valueForKey(u"formatString").toString()) ||
            !sameText(edition, comic->valueForKey(u"editionString").toString()))
            continue;
        // A result's "12a" reads as 12 and matches a held 12. A held comic without a number counts
        // as 0.
        if (!number.isEmpty() && comic->IssueNumber().value_or(0) != leadingNumber(number))
            continue;
        return true;
    }
    return false;
}

bool OnlineItemAdder::askToAddDuplicate()
{
    AlertQuestion question;
    question.style = AlertStyle::Question;
    question.title = u"Already in Collection"_s;
    question.message = u"Already in Collection"_s;
    question.informativeText =
        u"This item already exists in your database. Would you like to add it anyway?"_s;
    question.buttons = {u"Yes"_s, u"No"_s};
    question.defaultButton = 0;
    question.escapeButton = 1;
    // The answer is the index into `buttons`, so anything but 0 (Yes) declines.
    return m_alerts.ask(question) == 0;
}

OnlineItemAdder::Outcome OnlineItemAdder::addRootItemWithResult(const OnlineResult& result)
{
    const Outcome outcome = insertResult(result);
    // What this add inserted is held before the context reports it (at the next save).
    m_ownedIds.reset();
    return outcome;
}

OnlineItemAdder::Outcome OnlineItemAdder::insertResult(const OnlineResult& result)
{
    // Declined and failed attempts count too, but only a successful add reaches the save. If
    // attempt 300 is declined and 301 is added, the save comes at 301.
    ++m_addCount;
    // The question comes before the flag is raised, so isInserting() does not report an add while
    // this question waits for its answer.
    if (equivalentInDatabase(result) && !askToAddDuplicate()) {
        qCDebug(lcAdd).noquote() << u"%1 already in DB!!!"_s.arg(result.onlineId);
        return Outcome::Declined;
    }

    const FlagScope inserting(m_inserting);
    auto* comic = dynamic_cast<model::CBComic*>(
        model::CBItem::newObjectWithEntityName(u"Comic"_s, m_context));
    if (!comic)
        return Outcome::NotLoaded;
    comic->autoSetIncrementedIndex();
    const model::ComicReplyReader reader(m_metadata);
    const bool loaded =
        reader.loadWithReply(*comic, result.detailXML, result.queryType, result.covers, true);
    if (comic->respondsTo(u"updateSearchField"))
        comic->perform(u"updateSearchField");
    if (!loaded) {
        // The object was created in the context before loading, so a failed load has to take it
        // out again.
        m_context.deleteObject(*comic);
        return Outcome::NotLoaded;
    }
    comic->setFieldDefaults(m_metadata);
    const model::ModelEnvironment* environment = m_context.environment();
    if (environment && environment->userDefault(u"kSearchPreferencesAddTo"_s).toInt() == 1)
        comic->setValueForKey(u"CollectionStatus", model::Value(qint64(1)));
    qCDebug(lcAdd) << "Successfully added collectible";
    m_lastCollectiblesToSelect.push_back(comic);
    saveEveryInterval();
    return Outcome::Added;
}

void OnlineItemAdder::saveEveryInterval()
{
    if (m_addCount < kSaveInterval)
        return;
    // Reset before the save: after a failure the next try comes some 300 attempts later, not at
    // the very next add.
    m_addCount = 0;
    QString error;
    if (!m_context.save(&error))
        qCWarning(lcAdd).noquote() << u"Save error: %1"_s.arg(error);
}

bool OnlineItemAdder::finishAdding(QString* error)
{
    return m_context.save(error);
}

void OnlineItemAdder::forgetCollectibles(const std::vector<model::CBComic*>& gone)
{
    // Pointers are compared and not followed, so `gone` may name comics that are already deleted.
    std::erase_if(m_lastCollectiblesToSelect, [&gone](const model::CBComic* comic) {
        return std::find(gone.begin(), gone.end(), comic) != gone.end();
    });
}

std::vector<model::CBComic*> OnlineItemAdder::takeLastCollectiblesToSelect()
{
    return std::exchange(m_lastCollectiblesToSelect, {});
}

} // namespace cv::document
