/*
 * Keeps one table of the image attributes and expands it into a flat list for the concrete
 * entities of a registry. The table names the declaring class only, and entityImageKeys finds the
 * inheriting classes by asking the class info about kinship.
 */
#include "model/entities/ImageAttributes.h"

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"

namespace cv::model
{

namespace
{

constexpr ImageAttribute kImageAttributes[] = {
    {"CBCollectible", "FrontCover", "Front Cover"},
    {"CBCollectible", "BackCover", "Back Cover"},
    {"CBBaseBookCollectible", "Backdrop", "Backdrop"},
    {"CBComic", "PreviewArt", "Preview Art"},
    {"CBComicStory", "FrontCover", "Story Cover"},
    {"CBLookupItem", "Image", "Lookup Item Icon Image"},
    {"CBLookupItem", "TemplateImage", "Lookup Item Template Image"},
    {"CBSeries", "Backdrop", "Lookup Item Backdrop"},
    {"CBPerson", "Image", "Lookup Item Icon Image"},
    {"CBPerson", "TemplateImage", "Lookup Item Template Image"},
};

} // namespace

std::span<const ImageAttribute> imageAttributes()
{
    return kImageAttributes;
}

std::vector<EntityImageKey> entityImageKeys(const ClassRegistry& classes)
{
    std::vector<EntityImageKey> keys;
    for (const ClassInfo* info : classes.classes()) {
        // Abstract and unstored classes have no records of their own to search, but their
        // attributes still reach the stored classes below them through the kinship test.
        if (info->isAbstract() || !info->isStored())
            continue;
        for (const ImageAttribute& attribute : kImageAttributes) {
            const ClassInfo* declaring =
                classes.byClassName(QString::fromLatin1(attribute.className));
            // A table row whose class this registry does not know is skipped, so a registry with
            // fewer classes gives a shorter list.
            if (!declaring || !info->isKindOf(*declaring))
                continue;
            // A class with several entity names yields one key for each name.
            for (const QString& entity : info->entityNames())
                keys.push_back({entity, QString::fromLatin1(attribute.key),
                                QString::fromLatin1(attribute.title)});
        }
    }
    return keys;
}

} // namespace cv::model
