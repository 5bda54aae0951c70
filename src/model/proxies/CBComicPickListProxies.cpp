/*
 * Sets up the genre and tag proxies, which differ in the key path and the add and remove selectors
 * they hand to their base class. CBProxyItem reads a comic's values under that key path and
 * performs the selectors on the comic when the check changes, so the classes here carry no editing
 * logic. Each one registers under its own class name, with the info of its C++ base as parent.
 */
#include "model/proxies/CBComicPickListProxies.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

namespace
{

// The selectors are performed on the comic, not on the proxy, with the related value as their one
// argument.
const QString kGenres = QStringLiteral("Genres");
const QString kAddGenre = QStringLiteral("addGenresObject:");
const QString kRemoveGenre = QStringLiteral("removeGenresObject:");
const QString kTags = QStringLiteral("Tags");
const QString kAddTag = QStringLiteral("addTagsObject:");
const QString kRemoveTag = QStringLiteral("removeTagsObject:");

} // namespace

CBComicProxyGenre::CBComicProxyGenre()
    : CBProxyItem(kGenres, kAddGenre, kRemoveGenre)
{
}

CBComicProxyGenreMultipleEdit::CBComicProxyGenreMultipleEdit()
    : CBProxyItemMultipleEdit(kGenres, kAddGenre, kRemoveGenre)
{
}

CBComicProxyTag::CBComicProxyTag()
    : CBProxyItem(kTags, kAddTag, kRemoveTag)
{
}

CBComicProxyTagMultipleEdit::CBComicProxyTagMultipleEdit()
    : CBProxyItemMultipleEdit(kTags, kAddTag, kRemoveTag)
{
}

// The static local is built on the first call and the same info is returned from then on.
const ClassInfo& CBComicProxyGenre::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComicProxyGenre>(QStringLiteral("CBComicProxyGenre"), QString(),
                                        &CBProxyItem::staticClassInfo())
            .build();
    return *info;
}

const ClassInfo& CBComicProxyGenreMultipleEdit::staticClassInfo()
{
    static const auto info = ClassBuilder<CBComicProxyGenreMultipleEdit>(
                                 QStringLiteral("CBComicProxyGenreMultipleEdit"), QString(),
                                 &CBProxyItemMultipleEdit::staticClassInfo())
                                 .build();
    return *info;
}

const ClassInfo& CBComicProxyTag::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComicProxyTag>(QStringLiteral("CBComicProxyTag"), QString(),
                                      &CBProxyItem::staticClassInfo())
            .build();
    return *info;
}

const ClassInfo& CBComicProxyTagMultipleEdit::staticClassInfo()
{
    static const auto info = ClassBuilder<CBComicProxyTagMultipleEdit>(
                                 QStringLiteral("CBComicProxyTagMultipleEdit"), QString(),
                                 &CBProxyItemMultipleEdit::staticClassInfo())
                                 .build();
    return *info;
}

} // namespace cv::model
