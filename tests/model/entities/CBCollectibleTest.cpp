// The collectible base: link state, titles, first letters, status, running index, field
// defaults, purchase date and the dirty flag with its stored compressed form.

#include "EntityStoreFixture.h"

#include "foundation/Scrambler.h"
#include "model/entities/CBComic.h"
#include "registry/AbstractMethodError.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/model/NotificationRecorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <thread>

using namespace cv::model;

namespace
{

// Drives the collectible's behaviour through comic objects in a store-backed context. A test
// creates a comic, feeds it through typed setters, string keys or XML parsers, and reads back the
// derived text, number or flag. Preferences are the shared state: setDefault writes into the
// environment the tested code reads, so a setting has to be in place before the call it should
// affect. Tests about persistence save, reopen the store and look the records up again instead of
// using the earlier pointers. The last two tests listen for the notification that a change from
// clean to dirty sends, first on the main context and then from a worker thread.
class CBCollectibleTest : public ::testing::Test
{
protected:
    CBComic* newComic(Context& context)
    {
        // The cast gives null if "Comic" is mapped to some other class. The tests use the result
        // unchecked, so the mapping must keep yielding a CBComic.
        return dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context));
    }
    CBComic* newComic() { return newComic(fixture.main()); }
    void setDefault(const char* key, const QVariant& value)
    {
        // Inserting under an existing key replaces its value, which lets a test switch a
        // preference halfway through.
        fixture.environment.defaults.insert(QString::fromLatin1(key), value);
    }

    // GoogleTest builds a new test object for each test, so preferences changed here need no
    // resetting at the end of a test.
    cv::test::EntityStoreFixture fixture;
};

TEST_F(CBCollectibleTest, LinkState)
{
    struct Row {
        const char* tavId; // nullptr: nil
        bool linked;
        bool ask;
        const char* checked;
    };
    // Null, empty and "0" all mean unlinked with the question still open. "-999" is also unlinked
    // but silences the question. checkedTavID folds these four forms into "0" and passes a real id
    // through.
    const Row rows[] = {{nullptr, false, true, "0"},
                        {"", false, true, "0"},
                        {"0", false, true, "0"},
                        {"-999", false, false, "0"},
                        {"12345", true, true, "12345"}};
    CBComic* comic = newComic();
    for (const Row& row : rows) {
        // A null pointer becomes a null QString while "" becomes an empty one that is not null, so
        // both forms of a missing id are covered.
        comic->setTAVID(row.tavId ? QString::fromLatin1(row.tavId) : QString());
        EXPECT_EQ(comic->isLinked(), row.linked) << row.tavId;
        EXPECT_EQ(comic->shouldAskAboutLinking(), row.ask) << row.tavId;
        EXPECT_EQ(comic->checkedTavID(), QString::fromLatin1(row.checked)) << row.tavId;
    }
}

TEST_F(CBCollectibleTest, LinkTransitions)
{
    CBComic* comic = newComic();
    comic->setTAVID(QStringLiteral("777"));
    // Marking works from the unlinked state alone: "777" stays, and the same call after the reset
    // to "0" writes "-999".
    comic->neverAskAboutLinking();
    EXPECT_EQ(comic->TAVID(), QStringLiteral("777")) << "a linked item is left alone";
    comic->setTAVID(QStringLiteral("0"));
    comic->neverAskAboutLinking();
    EXPECT_EQ(comic->TAVID(), QStringLiteral("-999"));
    comic->parseTAVID(QStringLiteral("0"));
    EXPECT_EQ(comic->TAVID(), QStringLiteral("-999")) << "a record without an id keeps the mark";
    // A real id does replace the mark, unlike the "0" parsed just before.
    comic->parseTAVID(QStringLiteral("777"));
    EXPECT_EQ(comic->TAVID(), QStringLiteral("777"));
    // An empty id carries no mark to protect, so here a parsed "0" is stored.
    comic->setTAVID(QString(""));
    comic->parseTAVID(QStringLiteral("0"));
    EXPECT_EQ(comic->TAVID(), QStringLiteral("0"));

    CBComic* fresh = newComic();
    // Clearing a null id normalises it to "0" but leaves the edit date unset, because the item had
    // no link or mark to lose.
    fresh->setTAVID(QString());
    fresh->clearTavID();
    EXPECT_EQ(fresh->TAVID(), QStringLiteral("0"));
    EXPECT_TRUE(fresh->valueForKey(u"LastEditDate").isNil()) << "nothing was unlinked";
    // Removing the "-999" mark counts as an edit, so it stamps the date and sets the dirty flag.
    // The time comes from the environment's clock, which makes an exact comparison possible.
    fresh->setTAVID(QStringLiteral("-999"));
    fresh->clearTavID();
    EXPECT_EQ(fresh->TAVID(), QStringLiteral("0"));
    EXPECT_EQ(fresh->valueForKey(u"LastEditDate").toDateTime(), fixture.environment.clock);
    EXPECT_TRUE(fresh->getDirty());
}

TEST_F(CBCollectibleTest, TitlesAndFirstLetters)
{
    cv::CBComicApplicationDelegate metadata;
    metadata.init();
    CBComic* comic = newComic();
    comic->setTitle(QStringLiteral("The Flash"));
    // A sort title made of blanks counts as missing, so the sort title falls back to the plain
    // title.
    comic->setValueForKey(u"TitleSort", Value(QStringLiteral("   ")));
    EXPECT_EQ(comic->theSortTitle(), QStringLiteral("The Flash"));
    // The listed words are stripped from the front whatever their case, along with the space after
    // them: "the" turns "The Flash" into "Flash".
    setDefault("kPreferencesTitleSort", QStringList{QStringLiteral("the"), QStringLiteral("a")});
    EXPECT_EQ(comic->theSortTitle(), QStringLiteral("Flash"));
    EXPECT_EQ(comic->titleForSorting(), QStringLiteral("Flash"));
    setDefault("kPreferencesDoNotSortOnSortTitle", true);
    EXPECT_EQ(comic->titleForSorting(), QStringLiteral("The Flash"));
    // The do-not-sort setting is still on here. It affects titleForSorting but not titleString,
    // which follows its own preference.
    setDefault("kPreferencesShowSortTitlesForCollectibles", true);
    EXPECT_EQ(comic->titleString(), QStringLiteral("Flash"));
    fixture.environment.defaults.clear();

    // Digits share one group, a leading punctuation mark goes to "-..-", and a letter is put in
    // upper case. The empty title must stay last, since the two checks after the loop rely on it.
    const std::pair<const char*, const char*> letters[] = {
        {"2000 AD", "0-9"}, {".hack", "-..-"}, {"batman", "B"}, {"", nullptr}};
    for (const auto& [title, letter] : letters) {
        comic->setTitle(QString::fromLatin1(title));
        EXPECT_EQ(comic->TitleFirstLetter(), letter ? QString::fromLatin1(letter) : QString())
            << title;
    }
    // QString equality treats null and empty as equal, so the loop can't tell them apart. This
    // check requires a null.
    EXPECT_TRUE(comic->firstLetter().isNull());
    EXPECT_TRUE(comic->isUntitled());

    // The text is split at semicolons and the blank piece in the middle adds nothing, so the two
    // names give "M" and "G", joined as "M;G".
    comic->setTitle(QStringLiteral("Moore, Alan; ; Gibbons, Dave"));
    EXPECT_TRUE(comic->dynamicFirstLetter(metadata).isNull()) << "no first-letter field";
    setDefault("kPreferencesFirstLetterField", QStringLiteral("Title"));
    EXPECT_EQ(comic->dynamicFirstLetter(metadata), QStringLiteral("M;G"));
}

TEST_F(CBCollectibleTest, ListComparisonFollowsTheSortSetting)
{
    // Title order and index order are deliberately opposite: B has index 1 and A has index 2. The
    // sign of the result therefore shows which column was compared.
    CBComic* b = newComic();
    b->setTitle(QStringLiteral("B"));
    b->setValueForKey(u"Index", Value(qint64(1)));
    CBComic* a = newComic();
    a->setTitle(QStringLiteral("A"));
    a->setValueForKey(u"Index", Value(qint64(2)));
    EXPECT_EQ(b->compare(*a), 0) << "no sort column";
    // Both title keys give 1 because "B" follows "A", the index gives -1 because 1 is below 2, and
    // "custom" compares as equal.
    const std::pair<const char*, int> rows[] = {
        {"self_columnKey", 1}, {"Title", 1}, {"Index_columnKey", -1}, {"custom", 0}};
    for (const auto& [key, order] : rows) {
        setDefault("kPreferencesListTableSort_1", QString::fromLatin1(key));
        EXPECT_EQ(b->compare(*a), order) << key;
    }
}

// The comic answers what the collectible leaves to the product (the xml tests check the
// answers), so no caller can reach an abstract version and abort.
TEST_F(CBCollectibleTest, WhatOnlyTheProductAnswersTheComicAnswers)
{
    CBComic* comic = newComic();
    // Calling through the base reference makes the checks depend on the comic overriding the
    // collectible's methods, not on what CBComic happens to declare itself.
    const CBCollectible& item = *comic;
    QString xml;
    EXPECT_NO_THROW(item.generateSearch());
    EXPECT_NO_THROW(item.exportXMLToString(xml));
    EXPECT_NO_THROW(item.submitXMLToString(xml));
    EXPECT_NO_THROW(item.getCloudV2XML());
    EXPECT_NO_THROW(item.itemXPath());
    EXPECT_NO_THROW(item.getImageKeywords());
    EXPECT_NO_THROW(item.getAdditionalKeywords());
    EXPECT_NO_THROW(item.getImageParams());
    EXPECT_NO_THROW(item.getNotificationParams());
    EXPECT_NO_THROW(comic->updateConflictWithSyncItemWithXML(QStringLiteral("<comic/>")));
    // The barcode belongs to the book layer: it is the ISBN.
    comic->setBarcode(QStringLiteral("978"));
    EXPECT_EQ(comic->getBarcode(), QStringLiteral("978"));
}

TEST_F(CBCollectibleTest, CollectionStatus)
{
    CBComic* comic = newComic();
    // A number without a name, such as 7, gives empty text instead of a neighbouring status.
    const std::pair<qint64, const char*> rows[] = {{0, "Not In Collection"}, {1, "Wanted"},
                                                   {2, "In Collection"},     {3, "For Sale"},
                                                   {4, "On Order"},          {7, ""}};
    for (const auto& [status, text] : rows) {
        comic->setCollectionStatus(status);
        EXPECT_EQ(comic->collectionStatusString(), QString::fromLatin1(text)) << status;
    }
    // The XML number is one above the stored one: 0 is written as "1", and "3" is read as 2. A
    // parsed "0" stays 0 and does not become -1.
    comic->setCollectionStatus(0);
    EXPECT_EQ(comic->CollectionStatusToXML(), QStringLiteral("1"));
    comic->parseCollectionStatus(QStringLiteral("3"));
    EXPECT_EQ(comic->CollectionStatus(), 2);
    comic->parseCollectionStatus(QStringLiteral("0"));
    EXPECT_EQ(comic->CollectionStatus(), 0);
    comic->setCollectionStatus(3);
    // A missing element leaves the stored status as it was, unlike an explicit "0".
    comic->parseCollectionStatus(std::nullopt);
    EXPECT_EQ(comic->CollectionStatus(), 3);
}

TEST_F(CBCollectibleTest, RunningIndex)
{
    setDefault("kPreferencesAutoIncrementIndexNumber", true);
    CBComic* first = newComic();
    // No index number is set yet, so counting starts at 1, and the preference then holds the next
    // number, 2.
    first->autoSetIncrementedIndex();
    EXPECT_EQ(first->Index(), 1);
    EXPECT_EQ(fixture.environment.defaults.value(QStringLiteral("kPreferencesIndexNumber")), 2);
    // Decreasing hands the number back by moving the preference from 2 to 1.
    first->decreaseIndexNumber();
    EXPECT_EQ(fixture.environment.defaults.value(QStringLiteral("kPreferencesIndexNumber")), 1);

    setDefault("kPreferencesAutoIncrementIndexNumber", false);
    setDefault("kPreferencesIndexNumber", 40);
    // With automatic counting off the preference is not advanced, so both comics receive 40.
    for (int i = 0; i < 2; ++i) {
        CBComic* comic = newComic();
        comic->autoSetIncrementedIndex();
        EXPECT_EQ(comic->Index(), 40);
    }
    ASSERT_TRUE(fixture.main().save());
    fixture.reopen();
    FetchRequest request;
    request.entityName = QStringLiteral("Comic");
    // Of the three saved comics, the first has index 1 and falls outside the predicate.
    request.predicate = Predicate::equals(u"Index", Value(qint64(40)));
    EXPECT_EQ(fixture.main().count(request), 2) << "the index is saved";
}

TEST_F(CBCollectibleTest, FieldDefaultsFillOnlyEmptyFields)
{
    cv::CBComicApplicationDelegate metadata;
    metadata.init();
    setDefault("kFieldDefaultGenre", QStringLiteral("Fantasy"));
    setDefault("kFieldDefaultRating", 4);
    setDefault("kFieldDefaultCollectionStatus", 2);
    CBComic* empty = newComic();
    // The genre default is a name, yet the field is a relation, so it has to end up as a Genre
    // record whose DisplayName can be read through the key path.
    empty->setFieldDefaults(metadata);
    EXPECT_EQ(empty->valueForKeyPath(u"Genres.DisplayName").toValueList(),
              ValueList{Value(QStringLiteral("Fantasy"))});
    EXPECT_EQ(empty->valueForKey(u"MyRating").toInt(), 4);
    EXPECT_EQ(empty->CollectionStatus(), 2);

    CBComic* filled = newComic();
    // The genre must be attached before setFieldDefaults runs, because a filled relation is what
    // keeps the default out.
    filled->perform(u"addGenresObject:",
                    {Value(static_cast<Reflectable*>(CBItem::newObjectWithEntityNameWithDisplayName(
                        QStringLiteral("Genre"), QStringLiteral("Horror"), fixture.main())))});
    filled->setValueForKey(u"MyRating", Value(qint64(3)));
    filled->setFieldDefaults(metadata);
    EXPECT_EQ(filled->valueForKeyPath(u"Genres.DisplayName").toValueList(),
              ValueList{Value(QStringLiteral("Horror"))});
    EXPECT_EQ(filled->valueForKey(u"MyRating").toInt(), 3);
    // The two records are Fantasy from the first comic and Horror from the second.
    FetchRequest genres;
    genres.entityName = QStringLiteral("Genre");
    EXPECT_EQ(fixture.main().count(genres), 2) << "the default genre is found, not made again";
}

TEST_F(CBCollectibleTest, PurchaseDateParts)
{
    CBComic* comic = newComic();
    comic->setValueForKey(u"PurchaseYear", Value(QStringLiteral("2011")));
    comic->setValueForKey(u"PurchaseMonth", Value(QStringLiteral("3")));
    // The sort text does not pad its parts and writes 0 for the missing day, whereas a real date
    // needs the day as well.
    EXPECT_EQ(comic->purchaseDateSortString(), QStringLiteral("2011-3-0"));
    EXPECT_FALSE(comic->purchaseDate().isValid());
    comic->setValueForKey(u"PurchaseDay", Value(QStringLiteral("7")));
    EXPECT_EQ(comic->purchaseDate().date(), QDate(2011, 3, 7));
    EXPECT_TRUE(comic->xmlPurchaseDate().startsWith(
        QStringLiteral("<year><displayname>2011</displayname></year><month>3</month>")));

    // A part out of range never refuses the save; it is cleared.
    comic->setValueForKey(u"PurchaseMonth", Value(QStringLiteral("13")));
    // Each part is checked by itself: 13 is no month and is cleared, while 31 is a possible day
    // and stays even though the month is gone.
    comic->setValueForKey(u"PurchaseDay", Value(QStringLiteral("31")));
    ASSERT_TRUE(fixture.main().save());
    EXPECT_TRUE(comic->valueForKey(u"PurchaseMonth").isNil());
    EXPECT_EQ(comic->valueForKey(u"PurchaseDay").toString(), QStringLiteral("31"));
}

TEST_F(CBCollectibleTest, TheStoredStateHasItsExactCompressedForm)
{
    CBComic* comic = newComic();
    EXPECT_FALSE(comic->getDirty());
    EXPECT_EQ(comic->userDefinedValuesXML(), QString());
    comic->setDirty(true);
    comic->setScaledImageSize(51234);
    // The comparison is on the exact compressed text, so the order of the pieces, dirty before
    // size, and their spelling are part of the stored format.
    EXPECT_EQ(comic->userDefinedValuesXML(),
              cv::zippedString(
                  QStringLiteral("<dirty>1</dirty><scaledimagesize>51234</scaledimagesize>")));
    // A false flag is stored by leaving its piece out, not by writing 0.
    comic->setDirty(false);
    EXPECT_EQ(comic->userDefinedValuesXML(),
              cv::zippedString(QStringLiteral("<scaledimagesize>51234</scaledimagesize>")));
    // A size of 0 also drops its piece. With nothing left the field is plain empty text, not a
    // compressed empty string.
    comic->setScaledImageSize(0);
    EXPECT_EQ(comic->userDefinedValuesXML(), QString(""));
}

TEST_F(CBCollectibleTest, ASetterKeepsEveryPieceItDidNotChange)
{
    // This piece belongs to neither setter, so it shows whether a setter rewrites the whole field
    // or just its own part.
    const QString values = QStringLiteral(
        "<userdefinedvalues><userdefinedvalue>x</userdefinedvalue></userdefinedvalues>");
    CBComic* comic = newComic();
    comic->setValueForKey(u"userDefinedValuesXML",
                          Value(cv::zippedString(QStringLiteral("<dirty>1</dirty>") + values)));
    ASSERT_TRUE(fixture.main().save());
    // Reopening makes the setter start from the stored text instead of from state left in the
    // object that wrote it.
    fixture.reopen();
    FetchRequest request;
    request.entityName = QStringLiteral("Comic");
    auto* stored = dynamic_cast<CBComic*>(fixture.main().fetch(request).objects.at(0));
    ASSERT_NE(stored, nullptr);
    stored->setScaledImageSize(5);
    // The new size goes between the dirty piece and the foreign one, which must come through
    // unchanged.
    EXPECT_EQ(cv::unzippedString(stored->userDefinedValuesXML()),
              QStringLiteral("<dirty>1</dirty><scaledimagesize>5</scaledimagesize>") + values);
    EXPECT_TRUE(stored->getDirty());
}

TEST_F(CBCollectibleTest, CleanToDirtyPostsOnce)
{
    // The recorder has to exist before the first change, or that notification would be missed.
    cv::model::test::NotificationRecorder recorder(fixture.environment.notifications,
                                                   QStringLiteral("CBDetermingSyncStatus"));
    CBComic* comic = newComic();
    comic->setDirty(true);
    // The item is already dirty, so neither this call nor the edit date update posts again.
    comic->setDirty(true);
    comic->updateLastEditDate();
    EXPECT_EQ(recorder.received.size(), 1u);
    // Going back to clean arms the notification again, which brings the total to two.
    comic->setDirty(false);
    comic->setDirty(true);
    EXPECT_EQ(recorder.received.size(), 2u);
}

TEST_F(CBCollectibleTest, CleanToDirtyOnABackgroundContextPostsOnceOnTheMainThread)
{
    cv::model::test::NotificationRecorder recorder(fixture.environment.notifications,
                                                   QStringLiteral("CBDetermingSyncStatus"));
    std::thread worker([&] {
        // The context is created, used and destroyed on the worker. It shares the fixture's
        // environment, so its notification can reach the recorder on the main thread.
        Context context(fixture.store(), fixture.mapping(), Context::Role::Background);
        context.setEnvironment(&fixture.environment);
        CBComic* comic = newComic(context);
        comic->setDirty(true);
        comic->updateLastEditDate();
    });
    // Joining first ensures the worker has finished, so an empty list means the delivery is still
    // waiting and not that the change hasn't happened yet.
    worker.join();
    EXPECT_TRUE(recorder.received.empty()) << "delivered on the main thread, not the worker's";
    // The queued delivery runs here, on the thread that processes the events.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // This must stop the test on failure, because front() below needs an element.
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.threads.front(), QCoreApplication::instance()->thread());
}

} // namespace
