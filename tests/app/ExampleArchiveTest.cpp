/*
 * Builds the sample archive with the writer, installs it under a temporary folder, reads the
 * resulting package as a store and inspects it through a model context. Each stage needs the
 * result of the one before, so the fatal assertions end the test where later checks would have
 * nothing to work on. Comics are checked one by one, pick lists and image files by their totals.
 */
#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/lifecycle/ExampleDatabase.h"
#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "model/core/Object.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Sets no predicate, so the size of the result is the total for the entity.
std::vector<model::Object*> fetchAll(model::Context& context, const QString& entity)
{
    model::FetchRequest request;
    request.entityName = entity;
    return context.fetch(request).objects;
}

// The archive the build carries is made by the same writer: unpacked the way the application
// does it at first launch, it must open as a database holding the sample comics and their covers.
TEST(ExampleArchive, UnpacksIntoADatabaseWithTheSampleComics)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(u"Example.zip"_s);
    QString error;
    ASSERT_TRUE(exampledb::writeExampleArchive(archive, &error)) << error.toStdString();

    // Only the parent folder is made here. The package folder itself must still be absent, or the
    // install would answer AlreadyThere instead of Installed.
    const QString target = dir.filePath(u"support/Example.vdxp"_s);
    QDir().mkpath(dir.filePath(u"support"_s));
    ASSERT_EQ(ExampleDatabase::installIfMissing(target, archive),
              ExampleDatabase::Outcome::Installed);

    const document::DatabasePackage package(target);
    document::DocumentPreferences prefs;
    document::PackageError problem;
    const model::SchemaMapping& mapping = document::documentSchemaMapping();
    const std::unique_ptr<model::Store> store =
        package.read(mapping.schema(), prefs, document::BundleInfo::userSeed(), &problem);
    ASSERT_TRUE(store) << problem.message.toStdString() << problem.detail.toStdString();
    EXPECT_EQ(prefs.origin(), document::DocumentPreferences::Origin::Read);
    // Declared after the store it is built on, so it is destroyed before it when the test ends.
    model::Context context(*store, mapping, model::Context::Role::Main);

    const std::vector<model::Object*> comics = fetchAll(context, u"Comic"_s);
    ASSERT_EQ(int(comics.size()), exampledb::kSampleComicCount);
    QSet<QString> titles;
    for (model::Object* comic : comics) {
        const QString title = comic->valueForKey(u"Title").toString();
        SCOPED_TRACE(title.toStdString());
        titles.insert(title);
        EXPECT_FALSE(comic->valueForKeyPath(u"Series.DisplayName").toString().isEmpty());
        EXPECT_FALSE(comic->valueForKeyPath(u"Publisher.DisplayName").toString().isEmpty());
        const QString cover = comic->valueForKey(u"FrontCover").toString();
        ASSERT_FALSE(cover.isEmpty());
        EXPECT_FALSE(cover.contains(u'/')) << "covers live inside the package";
        // QImage is null both when the file is missing and when it cannot be decoded, so this
        // covers the file's presence and its content.
        EXPECT_FALSE(QImage(QDir(package.imagesPath()).filePath(cover)).isNull());
    }
    // The set drops repeats: two comics sharing a title would leave it one short of the count.
    EXPECT_EQ(titles.size(), exampledb::kSampleComicCount);

    // The comics share the default pick lists instead of adding values of the same name.
    struct Row {
        const char* entity;
        std::size_t count;
    };
    // These are totals per entity, so a second genre of an existing name would give 9 instead of
    // 8.
    const Row rows[] = {{"Genre", 8},    {"Format", 9},    {"Condition", 8}, {"Language", 9},
                        {"Country", 15}, {"Frequency", 7}, {"Series", 4},    {"Publisher", 7}};
    for (const Row& row : rows)
        EXPECT_EQ(fetchAll(context, QString::fromLatin1(row.entity)).size(), row.count)
            << row.entity;
    // Loading each cover does not reveal surplus files; an image no comic uses would raise this
    // count.
    EXPECT_EQ(QDir(package.imagesPath()).entryList(QDir::Files).size(),
              exampledb::kSampleComicCount);
}

} // namespace
} // namespace cv::app
