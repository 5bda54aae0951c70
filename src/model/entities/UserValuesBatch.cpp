#include "model/entities/UserValuesBatch.h"

#include "foundation/Scrambler.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/ItemUserDefinedValues.h"

namespace cv::model
{

UserValuesBatch::~UserValuesBatch()
{
    std::vector<CBItem*> left;
    for (CBItem* item : m_held) {
        if (item)
            left.push_back(item);
    }
    doneTogether(left);
}

void UserValuesBatch::hold(CBItem* item)
{
    if (!item || item->userDefinedValues().heldThrough(&m_memo))
        return;
    item->userDefinedValues().holdStore(&m_memo);
    m_held.push_back(item);
}

qsizetype UserValuesBatch::placeOf(const CBItem& item)
{
    if (m_next < m_held.size() && m_held[m_next] == &item)
        return qsizetype(m_next);
    if (!m_indexed) {
        m_indexed = true;
        m_places.reserve(qsizetype(m_held.size()));
        for (std::size_t place = 0; place < m_held.size(); ++place) {
            if (m_held[place])
                m_places.insert(m_held[place], qsizetype(place));
        }
    }
    const auto found = m_places.constFind(&item);
    return found == m_places.constEnd() ? -1 : *found;
}

bool UserValuesBatch::letGo(const CBItem& item)
{
    const qsizetype place = placeOf(item);
    if (place < 0)
        return false;
    m_held[std::size_t(place)] = nullptr;
    m_next = std::size_t(place) + 1;
    if (m_indexed)
        m_places.remove(&item);
    return true;
}

void UserValuesBatch::done(CBItem& item)
{
    if (letGo(item))
        item.userDefinedValues().releaseStore();
}

void UserValuesBatch::doneTogether(std::span<CBItem* const> items)
{
    // Each waiting text is worked out, then all are compressed at once, then each is stored:
    // nothing of an item changes between its first step and its last.
    struct Rewrite {
        CBCollectible* item;
        CBCollectible::UserTextRewrite text;
    };
    std::vector<Rewrite> rewrites;
    rewrites.reserve(items.size());
    for (CBItem* item : items) {
        if (!item || !letGo(*item))
            continue;
        ItemUserDefinedValues& values = item->userDefinedValues();
        auto* collectible = dynamic_cast<CBCollectible*>(item);
        if (!collectible || !values.lastHold() || !values.storePending()) {
            values.releaseStore();
            continue;
        }
        rewrites.push_back(
            {collectible, collectible->beginUserTextRewrite(values.takePendingStore())});
    }
    // Items holding the very same values text (written or read once for many of them) share
    // one compression of it.
    using Same = std::pair<QString, std::pair<quintptr, qsizetype>>;
    QHash<Same, qsizetype> jobOf;
    std::vector<TextPieces> jobs;
    std::vector<qsizetype> jobOfRewrite(rewrites.size(), -1);
    for (std::size_t i = 0; i < rewrites.size(); ++i) {
        const CBCollectible::UserTextRewrite& text = rewrites[i].text;
        if (!text.needsPacking)
            continue;
        const Same same{text.ahead, {quintptr(text.values.constData()), text.values.size()}};
        auto job = jobOf.constFind(same);
        if (job == jobOf.constEnd()) {
            job = jobOf.insert(same, qsizetype(jobs.size()));
            jobs.push_back({text.ahead, text.values});
        }
        jobOfRewrite[i] = *job;
    }
    const std::vector<QString> zipped = zippedStrings(jobs);
    for (std::size_t i = 0; i < rewrites.size(); ++i) {
        if (jobOfRewrite[i] >= 0)
            rewrites[i].text.stored = zipped[std::size_t(jobOfRewrite[i])];
    }
    for (Rewrite& rewrite : rewrites) {
        rewrite.item->endUserTextRewrite(std::move(rewrite.text));
        rewrite.item->userDefinedValues().releaseStore();
    }
}

} // namespace cv::model
