// Every attribute of the model that holds an image file, one row each, over a real database:
// moving the images carries the attribute's file along, the unused-image cleanup neither lists
// nor removes it, and file-link repair offers it when its file is gone.

#include "ExchangeFixture.h"

#include "document/UserDefaults.h"
#include "exchange/CBFileLink.h"
#include "exchange/ImageMove.h"
#include "exchange/OrphanImages.h"
#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/entities/ImageAttributes.h"
#include "model/store/Context.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

struct ImageRow {
    const char* entity;
    const char* key;
};

// GoogleTest finds this operator through the namespace of ImageRow and uses it to name the row in
// a failure message, where it would otherwise print raw bytes.
std::ostream& operator<<(std::ostream& out, const ImageRow& row)
{
    return out << row.entity << '.' << row.key;
}

// Every row runs both parameterized tests below. The list test at the end checks the model's own
// list and not this one, so a new image attribute needs a row added here by hand.
constexpr ImageRow kImageRows[] = {
    {"Comic", "FrontCover"},        {"Comic", "BackCover"},
    {"Comic", "Backdrop"},          {"Comic", "PreviewArt"},
    {"ComicStory", "FrontCover"},   {"Publisher", "Image"},
    {"Publisher", "TemplateImage"}, {"Genre", "Image"},
    {"Genre", "TemplateImage"},     {"Series", "Image"},
    {"Series", "TemplateImage"},    {"Series", "Backdrop"},
    {"CreditPerson", "Image"},      {"CreditPerson", "TemplateImage"},
    {"CharacterPerson", "Image"},   {"CharacterPerson", "TemplateImage"},
};

// Keeps the paths in the order of the scan, so that a whole result can be compared in one line.
QStringList listed(const std::vector<CBOrphanImageItem>& items)
{
    QStringList paths;
    for (const CBOrphanImageItem& item : items)
        paths << item.path;
    return paths;
}

class ImageAttributesTest : public ::testing::TestWithParam<ImageRow>
{
protected:
    // Every row gets a document of its own, so a record or a changed default from one row cannot
    // reach the next.
    ExchangeFixture f;

    QString entity() const { return QString::fromLatin1(GetParam().entity); }
    QString key() const { return QString::fromLatin1(GetParam().key); }

    // A record of the row's entity holding `stored` in the row's attribute, saved.
    model::Object* recordWith(const QString& stored)
    {
        model::CBItem* record = model::CBItem::newObjectWithEntityName(entity(), f.context());
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer. The failure is recorded here, and the callers stop at the null pointer.
        EXPECT_NE(record, nullptr);
        if (!record)
            return nullptr;
        // Not every entity in the table needs to have a display name, so it is set only where the
        // record has the setter.
        if (record->respondsTo(u"setDisplayName:"))
            record->setValueForKey(u"DisplayName", u"Holder"_s);
        // A story is attached to a comic before it is saved. That comic has no image set here, so
        // it adds no path of its own to the scans.
        if (entity() == u"ComicStory")
            record->setValueForKey(u"Comic", model::Value(test::DocumentHarness::addComic(
                                                 f.context(), u"Anthology"_s)));
        record->setValueForKey(key(), stored);
        EXPECT_TRUE(f.context().save());
        return record;
    }
};

TEST_P(ImageAttributesTest, MovingAndCleaningUpKeepTheFileTheAttributeNames)
{
    ImageMove move(f.context(), f.registry);
    const QString internal = move.destination();
    QDir().mkpath(internal);
    // The name is built from the row, such as Comic_FrontCover.jpg, and is stored without a
    // folder. It therefore stands for a file in the internal folder.
    const QString name = entity() + u'_' + key() + u".jpg"_s;
    ASSERT_TRUE(test::writeBytes(internal + u'/' + name, "in use"));
    ASSERT_TRUE(test::writeBytes(internal + u"/orphan_inside.jpg"_s, "unused"));
    model::Object* record = recordWith(name);
    ASSERT_NE(record, nullptr);
    OrphanImages orphans(f.context(), f.registry);
    // A file in the internal folder is listed by its bare name, while one in the external folder
    // is listed further down by its full path.
    EXPECT_EQ(listed(orphans.scan()), QStringList{u"orphan_inside.jpg"_s});

    const QString external = test::freshFolder(u"external"_s);
    // Both helpers were made before these defaults change, so they must read them anew:
    // destination() now has to answer the external folder.
    f.harness.defaults.setValue(u"kPreferencesSaveImageIn"_s, 2);
    f.harness.defaults.setValue(u"kPreferencesSaveImageFolder"_s, external);
    int moved = 0;
    // Only the file that the record names may be gathered, which is why the count must be one
    // although the folder holds two files.
    for (CBFileLink& link : move.gather())
        moved += move.moveFileTo(link, move.destination()) ? 1 : 0;
    QString error;
    // Once this has succeeded, the record must hold the full path of the copy and the file in the
    // internal folder must be gone.
    ASSERT_TRUE(move.saveAndRemoveSources(true, &error)) << error.toStdString();
    EXPECT_EQ(moved, 1);
    const QString target = external + u'/' + name;
    EXPECT_EQ(record->valueForKey(key()).toString(), target);
    EXPECT_EQ(test::fileBytes(target), QByteArray("in use"));
    EXPECT_FALSE(QFile::exists(internal + u'/' + name));

    ASSERT_TRUE(test::writeBytes(external + u"/orphan_outside.jpg"_s, "unused"));
    std::vector<CBOrphanImageItem> items = orphans.scan();
    // The scan now covers the external folder. The moved file is not listed because the record
    // names it by its new path, and orphan_inside.jpg from the earlier scan no longer appears.
    EXPECT_EQ(listed(items), QStringList{external + u"/orphan_outside.jpg"_s});
    // Every listed file is ticked, so the cleanup is asked to remove all that it found. The file
    // in use must survive because it was never listed.
    for (CBOrphanImageItem& item : items)
        item.isChecked = true;
    EXPECT_TRUE(orphans.removeImages(items).isEmpty());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(external + u"/orphan_outside.jpg"_s));
}

TEST_P(ImageAttributesTest, AMissingFileIsOfferedForRepair)
{
    model::Object* record = recordWith(u"/gone/away/lost.jpg"_s);
    ASSERT_NE(record, nullptr);
    std::vector<CBFileLink> links = FileLinkScan(f.context(), f.registry).invalidLinks();
    // The link is looked up by record and attribute instead of by position, so the test does not
    // depend on what else the scan finds.
    const auto link = std::find_if(links.begin(), links.end(), [&](const CBFileLink& candidate) {
        return candidate.item == record && candidate.valueKey == key();
    });
    ASSERT_NE(link, links.end());
    EXPECT_FALSE(link->typeString.isEmpty());
    // Only the folder changes: the file name lost.jpg is kept, and the stored path becomes
    // /found/lost.jpg.
    link->theNewFolder = u"/found"_s;
    EXPECT_TRUE(link->updatePath());
    EXPECT_EQ(record->valueForKey(key()).toString(), u"/found/lost.jpg"_s);
}

INSTANTIATE_TEST_SUITE_P(EveryImageAttribute, ImageAttributesTest, ::testing::ValuesIn(kImageRows),
                         [](const ::testing::TestParamInfo<ImageRow>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants each to be unique. Entity and key are therefore run
                             // together without a dot, as in ComicFrontCover.
                             return std::string(info.param.entity) + info.param.key;
                         });

// An image attribute added to a class without being listed would be missed by every pass over
// the image files: every stored text attribute named like an image must be listed.
TEST(ImageAttributesListTest, EveryAttributeNamedLikeAnImageIsListed)
{
    ExchangeFixture f;
    const model::ClassRegistry& classes = f.context().classes();
    const std::vector<model::EntityImageKey> keys = model::entityImageKeys(classes);
    // The words are matched against the end of the attribute's name, with case: TemplateImage
    // matches by "Image" and PreviewArt by "Art". An image attribute with another ending is not
    // noticed here, so a new kind of name needs its word added.
    const QStringList imageWords{u"Cover"_s, u"Image"_s, u"Backdrop"_s, u"Art"_s, u"Poster"_s};
    for (const model::ClassInfo* info : classes.classes()) {
        if (info->isAbstract() || !info->isStored())
            continue;
        for (const model::PropertyInfo* property : info->properties()) {
            const bool imageLike =
                std::any_of(imageWords.begin(), imageWords.end(),
                            [&](const QString& word) { return property->name.endsWith(word); });
            // Relationships and attributes not stored as text are passed over, whatever their
            // names, because only a text attribute can hold a path.
            if (property->kind != model::PropertyKind::Attribute ||
                property->storage != model::StorageType::Text || !imageLike)
                continue;
            // A class can stand for several entities, and each of them needs its own entry in the
            // list.
            for (const QString& entity : info->entityNames())
                EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                                        [&](const model::EntityImageKey& image) {
                                            return image.entity == entity &&
                                                   image.key == property->name;
                                        }))
                    << entity.toStdString() << '.' << property->name.toStdString();
        }
    }
}

} // namespace
} // namespace cv::exchange
