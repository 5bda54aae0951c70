/*
 * Turns a list of items into the ordered searches for updating or linking. Items keep the order
 * given, and a comic's own entry comes before those of its sections, sorted by Rank. Both builders
 * share one id test and queue opposite sides of it. Entries are plain pointers, so a queue is
 * usable only while the objects live.
 */
#include "document/SearchQueue.h"

#include "model/entities/CBComic.h"

namespace cv::document::SearchQueues
{

namespace
{

const QLatin1StringView kNeverLink{"-999"};

QString sectionTavId(const model::Object& section)
{
    return section.valueForKey(u"TAVID").toString();
}

// The sections in their stored order.
std::vector<model::Object*> sectionsOf(const model::CBComic& comic)
{
    std::vector<model::Object*> sections(comic.Stories().begin(), comic.Stories().end());
    // Stable, so sections of equal Rank keep the order Stories() gave; only this vector is
    // reordered, not the comic's own list.
    std::stable_sort(sections.begin(), sections.end(), [](const auto* a, const auto* b) {
        return a->valueForKey(u"Rank").toInt() < b->valueForKey(u"Rank").toInt();
    });
    return sections;
}

} // namespace

bool hasOnlineId(const QString& tavId)
{
    return model::Value(tavId).toInt() > 0;
}

SearchQueue toUpdate(const std::vector<model::CBCollectible*>& items)
{
    SearchQueue queue;
    for (model::CBCollectible* item : items) {
        auto* comic = dynamic_cast<model::CBComic*>(item);
        // A null item fails the cast too and lands here, where the test of `item` drops it.
        if (!comic) {
            if (item && item->isLinked())
                queue.push_back({item, nullptr});
            continue;
        }
        if (hasOnlineId(comic->tavID()))
            queue.push_back({comic, nullptr});
        for (model::Object* section : sectionsOf(*comic))
            if (hasOnlineId(sectionTavId(*section)))
                queue.push_back({comic, section});
    }
    return queue;
}

SearchQueue toLink(const std::vector<model::CBCollectible*>& items, bool linkingFromCloud)
{
    SearchQueue queue;
    for (model::CBCollectible* item : items) {
        auto* comic = dynamic_cast<model::CBComic*>(item);
        if (!comic) {
            if (item && !item->isLinked() && !(linkingFromCloud && item->TAVID() == kNeverLink))
                queue.push_back({item, nullptr});
            continue;
        }
        // The mark needs its own test: "-999" is not above 0, so hasOnlineId() alone would let a
        // marked comic through.
        if (!hasOnlineId(comic->tavID()) && (comic->TAVID() != kNeverLink || linkingFromCloud))
            queue.push_back({comic, nullptr});
        for (model::Object* section : sectionsOf(*comic))
            if (!hasOnlineId(sectionTavId(*section)))
                queue.push_back({comic, section});
    }
    return queue;
}

} // namespace cv::document::SearchQueues
