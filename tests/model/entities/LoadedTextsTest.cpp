// What a comic holds once loaded: long texts (plot, notes, search text) are read from the store
// when wanted and let go again after a filter or a save, never losing an unsaved edit; equal short
// texts of a whole-table load are held once. Every value reads back exactly as stored.

#include "EntityStoreFixture.h"

#include "model/core/Predicate.h"
#include "model/entities/CBComic.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

class LoadedTextsTest : public ::testing::Test
{
protected:
    CBComic* newComic(const QString& title)
    {
        auto* comic = dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, main()));
        comic->setTitle(title);
        return comic;
    }
    Context& main() { return fixture.main(); }
    // Every comic by title, as a fresh open loads them.
    QHash<QString, Object*> reopenAndLoad()
    {
        fixture.reopen();
        FetchRequest all;
        all.entityName = u"Comic"_s;
        QHash<QString, Object*> byTitle;
        for (Object* comic : main().fetch(all).objects)
            byTitle.insert(comic->valueForKey(u"Title").toString(), comic);
        return byTitle;
    }
    std::vector<Object*> filter(const QString& format, const QString& argument)
    {
        FetchRequest request;
        request.entityName = u"Comic"_s;
        request.predicate = Predicate::parse(format, {Value(argument)});
        return main().fetch(request).objects;
    }
    static bool unloaded(const Object& comic, QStringView key)
    {
        return comic.isFault(*comic.propertyNamed(key));
    }
    QString storedColumn(const QString& column, const QString& title)
    {
        SqliteStatement read(fixture.store().mainConnection(),
                             u"SELECT \"%1\" FROM comic WHERE Title = ?"_s.arg(column));
        read.bind(1, title);
        return read.step() ? read.text(0) : u"(no row)"_s;
    }

    cv::test::EntityStoreFixture fixture;
};

TEST_F(LoadedTextsTest, FilterOverLongTextsLetsThemGoAndReadsThemBackExactly)
{
    struct Case {
        QString title;
        QString plot; // null: never set
        QString notes;
    };
    const std::vector<Case> cases = {
        {u"Dusk"_s, u"A harbour at dusk"_s, u"signed"_s},
        {u"Empty"_s, u""_s, u""_s},
        {u"Unset"_s, QString(), QString()},
        {u"Snow"_s, u"Ünïcode HARBOUR ☃ in snow"_s, u"line one\nline two"_s},
    };
    for (const Case& c : cases) {
        CBComic* comic = newComic(c.title);
        if (!c.plot.isNull())
            comic->setValueForKey(u"Plot", Value(c.plot));
        if (!c.notes.isNull())
            comic->setValueForKey(u"Notes", Value(c.notes));
    }
    ASSERT_TRUE(main().save());

    const auto comics = reopenAndLoad();
    ASSERT_EQ(comics.size(), qsizetype(cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        for (QStringView key : {u"Plot", u"Notes", u"SearchText"})
            EXPECT_TRUE(unloaded(*comics.value(c.title), key)) << key.toString().toStdString();
    }

    const auto found = filter(u"Plot CONTAINS[cd] %@"_s, u"harbour"_s);
    EXPECT_EQ(found.size(), 2u);
    const auto noted = filter(u"Notes == %@"_s, u"signed"_s);
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted.front(), comics.value(u"Dusk"_s));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        Object& comic = *comics.value(c.title);
        EXPECT_TRUE(unloaded(comic, u"Plot"));
        EXPECT_TRUE(unloaded(comic, u"Notes"));
        const QString plot = comic.valueForKey(u"Plot").toString();
        EXPECT_EQ(plot, c.plot);
        EXPECT_EQ(plot.isNull(), c.plot.isNull());
        const QString notes = comic.valueForKey(u"Notes").toString();
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(notes.isNull(), c.notes.isNull());
    }
    EXPECT_FALSE(main().hasChanges());
}

TEST_F(LoadedTextsTest, UnsavedEditOfALongTextSurvivesFiltersAndIsSaved)
{
    newComic(u"Dusk"_s)->setValueForKey(u"Notes", Value(u"stored note"_s));
    newComic(u"Dawn"_s);
    ASSERT_TRUE(main().save());
    const auto comics = reopenAndLoad();
    Object& dusk = *comics.value(u"Dusk"_s);

    dusk.setValueForKey(u"Notes", Value(u"edited note"_s));
    EXPECT_TRUE(filter(u"Notes == %@"_s, u"stored note"_s).empty());
    EXPECT_EQ(filter(u"Notes == %@"_s, u"edited note"_s).size(), 1u);
    EXPECT_EQ(filter(u"Plot CONTAINS %@"_s, u"x"_s).size(), 0u);
    EXPECT_FALSE(unloaded(dusk, u"Notes"));
    EXPECT_EQ(dusk.valueForKey(u"Notes").toString(), u"edited note"_s);
    EXPECT_TRUE(main().hasChanges());

    ASSERT_TRUE(main().save());
    EXPECT_EQ(storedColumn(u"Notes"_s, u"Dusk"_s), u"edited note"_s);
    const auto reopened = reopenAndLoad();
    EXPECT_EQ(reopened.value(u"Dusk"_s)->valueForKey(u"Notes").toString(), u"edited note"_s);
}

TEST_F(LoadedTextsTest, SaveLetsGoOfTheSearchTextItRebuilt)
{
    newComic(u"Dusk"_s);
    ASSERT_TRUE(main().save());
    const auto comics = reopenAndLoad();
    Object& dusk = *comics.value(u"Dusk"_s);
    dusk.setValueForKey(u"Title", Value(u"Harbour Lights"_s));
    ASSERT_TRUE(main().save());

    EXPECT_TRUE(unloaded(dusk, u"SearchText"));
    EXPECT_TRUE(unloaded(dusk, u"SearchTextFolded"));
    const QString stored = storedColumn(u"SearchText"_s, u"Harbour Lights"_s);
    EXPECT_TRUE(stored.contains(u"Harbour Lights"_s)) << stored.toStdString();
    EXPECT_EQ(dusk.valueForKey(u"SearchText").toString(), stored);
    EXPECT_EQ(dusk.valueForKey(u"SearchTextFolded").toString(),
              storedColumn(u"SearchTextFolded"_s, u"Harbour Lights"_s));
    // Undo still brings the old title back, and the next save writes it.
    while (fixture.environment.undo.undoLast()) {
    }
    EXPECT_EQ(dusk.valueForKey(u"Title").toString(), u"Dusk"_s);
}

// A save of many comics frees the long texts it lets go of away from the window; a text still
// held elsewhere (a copy the window shows) stays whole, and each reads back as stored.
TEST_F(LoadedTextsTest, ALargeSaveLetsGoOfLongTextsThatCopiesElsewhereStillHold)
{
    constexpr int kComics = 1500;
    for (int n = 0; n < kComics; ++n)
        newComic(u"Issue %1"_s.arg(n))->setValueForKey(u"Notes", Value(u"Note of %1"_s.arg(n)));
    ASSERT_TRUE(main().save());
    const auto comics = reopenAndLoad();
    ASSERT_EQ(comics.size(), kComics);
    QHash<QString, QString> shownNotes;
    for (auto [title, comic] : comics.asKeyValueRange()) {
        shownNotes.insert(title, comic->valueForKey(u"Notes").toString());
        comic->setValueForKey(u"Title", Value(title + u" (2nd)"_s));
    }
    ASSERT_TRUE(main().save());

    for (auto [title, comic] : comics.asKeyValueRange()) {
        ASSERT_TRUE(unloaded(*comic, u"Notes")) << title.toStdString();
        ASSERT_TRUE(unloaded(*comic, u"SearchText")) << title.toStdString();
        const QString expected = u"Note of %1"_s.arg(title.mid(6));
        ASSERT_EQ(shownNotes.value(title), expected);
        ASSERT_EQ(comic->valueForKey(u"Notes").toString(), expected);
    }
    const QString last = u"Issue %1 (2nd)"_s.arg(kComics - 1);
    EXPECT_TRUE(storedColumn(u"SearchText"_s, last).contains(last));
}

TEST_F(LoadedTextsTest, ShortTextsOfALoadAreHeldOnceAndReadBackExactly)
{
    // Years repeat; the ISBN-like codes are all different, so past the first few hundred rows
    // their column is read without sharing, which must not change a single value.
    constexpr int kComics = 700;
    const QStringList extensions = {u""_s, u"A"_s, u"a"_s, u"A "_s, u"é"_s, QString()};
    for (int i = 0; i < kComics; ++i) {
        CBComic* comic = newComic(u"Comic %1"_s.arg(i));
        comic->setValueForKey(u"PublicationYear", Value(QString::number(1980 + i % 3)));
        comic->setValueForKey(u"ISBN", Value(u"97800%1"_s.arg(i, 6, 10, QLatin1Char('0'))));
        const QString& extension = extensions[i % extensions.size()];
        if (!extension.isNull())
            comic->setValueForKey(u"IssueExtension", Value(extension));
    }
    ASSERT_TRUE(main().save());
    const auto comics = reopenAndLoad();
    ASSERT_EQ(comics.size(), kComics);

    for (int i = 0; i < kComics; ++i) {
        const Object& comic = *comics.value(u"Comic %1"_s.arg(i));
        ASSERT_EQ(comic.valueForKey(u"PublicationYear").toString(), QString::number(1980 + i % 3));
        ASSERT_EQ(comic.valueForKey(u"ISBN").toString(),
                  u"97800%1"_s.arg(i, 6, 10, QLatin1Char('0')));
        const QString extension = comic.valueForKey(u"IssueExtension").toString();
        const QString& expected = extensions[i % extensions.size()];
        ASSERT_EQ(extension, expected) << i;
        ASSERT_EQ(extension.isNull(), expected.isNull()) << i;
    }
    const QString first = comics.value(u"Comic 0"_s)->valueForKey(u"PublicationYear").toString();
    const QString last = comics.value(u"Comic 699"_s)->valueForKey(u"PublicationYear").toString();
    ASSERT_EQ(first, last);
    EXPECT_EQ(first.constData(), last.constData()) << "equal years are held once";

    // An edit of one comic's shared text leaves the others' as they were.
    comics.value(u"Comic 0"_s)->setValueForKey(u"PublicationYear", Value(u"1999"_s));
    EXPECT_EQ(comics.value(u"Comic 3"_s)->valueForKey(u"PublicationYear").toString(), u"1980"_s);
}

} // namespace
