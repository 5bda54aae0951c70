// Removing comics of a real package: what the store and the image folder hold afterwards, and
// that a save refused midway leaves the store as it was.

#include "CommandFixture.h"

#include "document/ItemRemoval.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBCreditPerson.h"
#include "support/ui/ScriptedAlerts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>

namespace cv::test
{
namespace
{

using model::Value;

// Row counts of every table of the store file, read through a connection of its own.
std::map<std::string, qint64> rowCounts(const QString& storePath)
{
    std::map<std::string, qint64> counts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return counts;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list,
                       nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const std::string& table : tables) {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &count,
                           nullptr);
        if (sqlite3_step(count) == SQLITE_ROW)
            counts[table] = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return counts;
}

bool execOn(const QString& storePath, const QString& sql)
{
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(storePath.toUtf8().constData(), &db) == SQLITE_OK;
    const bool done = opened && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr,
                                             nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// What a comic owns and names, in a form that compares across a reopening.
QStringList contentsOf(const model::CBCollectible& comic)
{
    QStringList parts{comic.valueForKey(u"Title").toString()};
    for (const char* key : {"Creators", "Characters", "Genres", "Tags", "Stories"}) {
        QStringList names;
        for (const model::Reflectable* member :
             comic.valueForKey(QString::fromLatin1(key)).toObjects()) {
            QString name = member->valueForKey(u"DisplayName").toString();
            if (name.isEmpty())
                name = member->valueForKey(u"Title").toString();
            if (name.isEmpty())
                name = member->valueForKey(u"TAVID").toString();
            names << name;
        }
        names.sort();
        parts << QLatin1String(key) + u'=' + names.join(u',');
    }
    return parts;
}

// Twelve comics, each with credits, characters, genres, a tag and a section, and cover files in
// the package's image folder: own ones, ones a removed and a kept comic share, ones two removed
// comics share, one a kept comic's section names, and one whose file is missing.
class ItemRemovalStoreTest : public ::testing::Test
{
protected:
    ItemRemovalStoreTest()
    {
        QDir().mkpath(db.environment.images);
        model::Context& context = db.context();
        auto* writer = dynamic_cast<model::CBCreditPerson*>(
            model::CBItem::newObjectWithEntityNameWithDisplayName(
                QStringLiteral("CreditPerson"), QStringLiteral("Writer W"), context));
        model::Object* character = model::CBItem::newObjectWithEntityNameWithDisplayName(
            QStringLiteral("CharacterPerson"), QStringLiteral("Hero H"), context);
        model::Object* genre = model::CBItem::newObjectWithEntityNameWithDisplayName(
            QStringLiteral("Genre"), QStringLiteral("Drama"), context);
        model::Object* tag = model::CBItem::newObjectWithEntityNameWithDisplayName(
            QStringLiteral("Tag"), QStringLiteral("Boxed"), context);
        for (int i = 0; i < 12; ++i) {
            model::CBComic* comic = db.addComic(QStringLiteral("Comic %1").arg(i));
            comic->updateWriter(writer);
            comic->addCharacter(character);
            comic->addToMany(*comic->propertyNamed(u"Genres"), genre);
            comic->addToMany(*comic->propertyNamed(u"Tags"), tag);
            db.addSection(comic, QStringLiteral("S%1").arg(i), 1);
            comics.push_back(comic);
        }
        nameCover(0, u"FrontCover", QStringLiteral("own.jpg"));
        nameCover(0, u"BackCover", QStringLiteral("own-back.jpg"));
        nameCover(1, u"FrontCover", QStringLiteral("kept-shares.jpg"));
        nameCover(2, u"Backdrop", QStringLiteral("kept-shares.jpg"));
        nameCover(3, u"FrontCover", QStringLiteral("removed-share.jpg"));
        nameCover(4, u"PreviewArt", QStringLiteral("removed-share.jpg"));
        nameCover(5, u"FrontCover", QStringLiteral("section-names.jpg"));
        nameCover(7, u"BackCover", QStringLiteral("missing.jpg"));
        auto* keptSection =
            dynamic_cast<model::Object*>(comics[6]->valueForKey(u"Stories").toObjects().front());
        keptSection->setValueForKey(u"FrontCover", Value(QStringLiteral("section-names.jpg")));
        for (const char* name : {"own.jpg", "own-back.jpg", "kept-shares.jpg", "removed-share.jpg",
                                 "section-names.jpg", "unnamed.jpg"})
            writeImage(QLatin1String(name));
        EXPECT_TRUE(db.saveDocument(nullptr));
    }

    void nameCover(int comic, QStringView key, const QString& name)
    {
        comics[size_t(comic)]->setValueForKey(key, Value(name));
    }
    QString image(const QString& name) const { return QDir(db.environment.images).filePath(name); }
    void writeImage(const QString& name)
    {
        QFile file(image(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(name.toUtf8()), name.toUtf8().size());
    }
    QString storePath() const { return document::DatabasePackage(db.packagePath()).storePath(); }

    // Removes comics 0, 1, 3, 4, 5 and 7 with the Remove command.
    int removeSome()
    {
        std::vector<model::CBCollectible*> items;
        for (const int i : kRemoved)
            items.push_back(comics[size_t(i)]);
        db.selectItems(items);
        ScriptedAlerts alerts;
        document::ItemRemoval removal(db, db, alerts);
        return removal.removeSelectedRootItems();
    }

    static constexpr int kRemoved[] = {0, 1, 3, 4, 5, 7};
    CommandFixture db;
    std::vector<model::CBComic*> comics;
};

TEST_F(ItemRemovalStoreTest, RemovedComicsTakeTheirRecordsAndOnlyTheirUnsharedCovers)
{
    std::map<QString, QStringList> kept;
    for (size_t i = 0; i < comics.size(); ++i)
        if (std::find(std::begin(kRemoved), std::end(kRemoved), int(i)) == std::end(kRemoved))
            kept[comics[i]->valueForKey(u"Title").toString()] = contentsOf(*comics[i]);
    ASSERT_EQ(removeSome(), 6);
    EXPECT_FALSE(db.context().hasChanges());

    const struct {
        const char* name;
        bool exists;
    } files[] = {
        {"own.jpg", false},           {"own-back.jpg", false},     {"kept-shares.jpg", true},
        {"removed-share.jpg", false}, {"section-names.jpg", true}, {"unnamed.jpg", true},
    };
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(image(QLatin1String(f.name))), f.exists) << f.name;

    // The store as read back: the kept comics whole, the removed ones gone with their records,
    // the shared pick-list values and persons still there.
    db.reopen();
    std::map<QString, QStringList> left;
    for (model::CBCollectible* comic : db.allItems())
        left[comic->valueForKey(u"Title").toString()] = contentsOf(*comic);
    EXPECT_EQ(left, kept);
    // Each kept comic owns one row of each of these; the persons and values stay shared.
    std::map<std::string, qint64> counts = rowCounts(storePath());
    for (const char* owned : {"comic", "credit", "appearance", "story", "comic_genre", "comic_tag"})
        EXPECT_EQ(counts[owned], qint64(kept.size())) << owned;
    EXPECT_EQ(counts["person"], 2);
    sqlite3* check = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().toUtf8().constData(), &check), SQLITE_OK);
    sqlite3_stmt* orphans = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(check, "PRAGMA foreign_key_check", -1, &orphans, nullptr),
              SQLITE_OK);
    EXPECT_NE(sqlite3_step(orphans), SQLITE_ROW) << "a record outlived its comic";
    sqlite3_finalize(orphans);
    sqlite3_close(check);
}

// The store refuses the comic that goes last, after the records of all of them were deleted in
// the same save: nothing of the removal reaches the store, and no cover file goes.
TEST_F(ItemRemovalStoreTest, ASaveRefusedMidwayLeavesTheStoreAsItWas)
{
    const std::map<std::string, qint64> before = rowCounts(storePath());
    const qint64 refusedRow = comics[7]->objectID().row;
    ASSERT_TRUE(execOn(storePath(), QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON comic "
                                                   "WHEN old.id = %1 BEGIN "
                                                   "SELECT RAISE(ABORT, 'refused'); END")
                                        .arg(refusedRow)));
    ASSERT_EQ(removeSome(), 6);
    EXPECT_TRUE(db.context().hasChanges()) << "the deletions stay pending";
    EXPECT_EQ(rowCounts(storePath()), before);
    for (const char* name : {"own.jpg", "own-back.jpg", "removed-share.jpg"})
        EXPECT_TRUE(QFileInfo::exists(image(QLatin1String(name)))) << name;

    // Once the store takes them, the next save writes the pending deletions.
    ASSERT_TRUE(execOn(storePath(), QStringLiteral("DROP TRIGGER refuse")));
    ASSERT_TRUE(db.saveDocument(nullptr));
    db.reopen();
    EXPECT_EQ(db.allItems().size(), comics.size() - std::size(kRemoved));
}

} // namespace
} // namespace cv::test
