#include "model/entities/UserValuesBatch.h"

#include "foundation/Scrambler.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/ItemUserDefinedValues.h"

#include <future>
#include <system_error>

namespace cv::model
{

struct UserValuesBatch::Compressing {
    struct Rewrite {
        CBCollectible* item;
        CBCollectible::UserTextRewrite text;
    };
    std::vector<Rewrite> rewrites;
    std::vector<TextPieces> jobs;
    std::vector<qsizetype> jobOfRewrite; // -1: the item's text is stored as it stands
    // Last, so that it goes first: its end waits for the threads still reading `jobs`.
    std::future<std::vector<QString>> zipped;
};

void UserValuesBatch::LetCompressingGo::operator()(Compressing* compressing) const
{
    delete compressing;
}

UserValuesBatch::~UserValuesBatch()
{
    std::vector<CBItem*> left;
    for (CBItem* item : m_held) {
        if (item)
            left.push_back(item);
    }
    doneTogether(left);
    storeCompressed();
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
    std::unique_ptr<Compressing, LetCompressingGo> next(new Compressing);
    next->rewrites.reserve(items.size());
    for (CBItem* item : items) {
        if (!item || !letGo(*item))
            continue;
        ItemUserDefinedValues& values = item->userDefinedValues();
        auto* collectible = dynamic_cast<CBCollectible*>(item);
        if (!collectible || !values.lastHold() || !values.storePending()) {
            values.releaseStore();
            continue;
        }
        next->rewrites.push_back(
            {collectible, collectible->beginUserTextRewrite(values.takePendingStore())});
    }
    // Items holding the very same values text (written or read once for many of them) share
    // one compression of it.
    using Same = std::pair<QString, std::pair<quintptr, qsizetype>>;
    QHash<Same, qsizetype> jobOf;
    next->jobOfRewrite.assign(next->rewrites.size(), -1);
    for (std::size_t i = 0; i < next->rewrites.size(); ++i) {
        const CBCollectible::UserTextRewrite& text = next->rewrites[i].text;
        if (!text.needsPacking)
            continue;
        const Same same{text.ahead, {quintptr(text.values.constData()), text.values.size()}};
        auto job = jobOf.constFind(same);
        if (job == jobOf.constEnd()) {
            job = jobOf.insert(same, qsizetype(next->jobs.size()));
            next->jobs.push_back({text.ahead, text.values});
        }
        next->jobOfRewrite[i] = *job;
    }
    storeCompressed();
    // The texts are compressed while the command works out the next items' texts: this thread
    // then takes no share of the compression, and its processor is left to it. The threads only
    // read their copies of the texts, which nothing here changes until they are done.
    const std::vector<TextPieces>* jobs = &next->jobs;
    const auto compressHere = [&] {
        std::promise<std::vector<QString>> zipped;
        zipped.set_value(zippedStrings(*jobs));
        next->zipped = zipped.get_future();
    };
    if (jobs->empty()) {
        compressHere(); // nothing to wait for: no thread is started
    } else {
        try {
            next->zipped =
                std::async(std::launch::async, [jobs] { return zippedStrings(*jobs, 1); });
        } catch (const std::system_error&) {
            compressHere(); // no thread to spare
        }
    }
    m_compressing = std::move(next);
}

void UserValuesBatch::storeCompressed()
{
    if (!m_compressing)
        return;
    const std::unique_ptr<Compressing, LetCompressingGo> done = std::move(m_compressing);
    const std::vector<QString> zipped = done->zipped.get();
    for (std::size_t i = 0; i < done->rewrites.size(); ++i) {
        Compressing::Rewrite& rewrite = done->rewrites[i];
        if (done->jobOfRewrite[i] >= 0)
            rewrite.text.stored = zipped[std::size_t(done->jobOfRewrite[i])];
        rewrite.item->endUserTextRewrite(std::move(rewrite.text));
        rewrite.item->userDefinedValues().releaseStore();
    }
}

} // namespace cv::model
