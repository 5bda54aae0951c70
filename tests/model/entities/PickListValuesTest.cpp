// Pick-list values and series on a real store: naming, use counts, images, and the find-or-create
// of a series by its online id.

#include "EntityStoreFixture.h"

#include "model/entities/CBFrequency.h"
#include "model/entities/CBLookupItemComic.h"
#include "model/entities/CBPublisher.h"
#include "model/entities/CBSeries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// Pick-list values and series are made in a real store and asked for their names, use counts,
// image files and display texts. The constructor sets the leading articles before any value
// exists, since names are split by that setting. The value helper finds or makes, so tests use it
// both to build data and to look it up again after a reopen. Several tests change the
// environment's defaults midway and expect the same object to follow at its next call.
class PickListValuesTest : public ::testing::Test
{
protected:
    PickListValuesTest()
    {
        fixture.environment.defaults.insert(u"kPreferencesTitleSort"_s,
                                            QStringList{u"the"_s, u"a"_s});
    }
    Context& main() { return fixture.main(); }
    // The cast gives null when the entity's class is not T, and callers use the result unchecked,
    // so T has to fit the entity named.
    template <class T = CBLookupItem>
    T* value(const QString& entity, const QString& name)
    {
        return dynamic_cast<T*>(
            CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, name, main()));
    }
    CBItem* comic(const QString& title)
    {
        CBItem* c = CBItem::newObjectWithEntityName(u"Comic"_s, main());
        c->setValueForKey(u"Title", title);
        return c;
    }
    // A section is a ComicStory tied to its comic; it can carry a series of its own, which the use
    // counts rely on.
    CBItem* section(CBItem* owner)
    {
        CBItem* s = CBItem::newObjectWithEntityName(u"ComicStory"_s, main());
        s->setValueForKey(u"Comic", owner);
        return s;
    }
    qint64 count(const QString& entity)
    {
        FetchRequest request;
        request.entityName = entity;
        // A failed count answers -1, so it cannot pass for an empty store.
        return main().count(request).value_or(-1);
    }

    cv::test::EntityStoreFixture fixture;
};

TEST_F(PickListValuesTest, NamesSplitAndJoinAroundTheLeadingArticle)
{
    // The local variable hides the helper of the same name even in its own initializer, hence the
    // explicit this.
    CBLookupItem* value = this->value(u"Format"_s, u"The Walking Dead"_s);
    // Find-or-create sorts by the whole name until the value is split.
    EXPECT_EQ(value->SortName(), u"The Walking Dead"_s);
    // The article is dropped when the text is asked for; the stored sort name still has it, and
    // the first letter follows the shortened text, W and not T.
    EXPECT_EQ(value->theSortName(), u"Walking Dead"_s);
    EXPECT_EQ(value->firstLetter(), u"W"_s);

    value->generateFieldsFromDisplayName();
    EXPECT_EQ(value->The(), u"The"_s);
    EXPECT_EQ(value->Name(), u"Walking Dead"_s);
    EXPECT_EQ(value->valueForKeyPath(u"Delegate.SortName").toString(), u"Walking Dead, The"_s);
    value->generateDisplayNameFromFields();
    EXPECT_EQ(value->DisplayName(), u"The Walking Dead"_s);

    // Renamed without its article, the value keeps the article it had.
    value->setDisplayName(u"Walking Dead"_s);
    // The new display name has no article to split off, so The is left as it was and goes into the
    // sort name again.
    value->generateFieldsFromDisplayName();
    EXPECT_EQ(value->The(), u"The"_s);
    EXPECT_EQ(value->SortName(), u"Walking Dead, The"_s);

    CBLookupItem* blank = this->value(u"Format"_s, QString(u""_s));
    EXPECT_TRUE(blank->theSortName().isEmpty());
    // A blank name has no first letter, and the answer is nil rather than an empty text.
    EXPECT_TRUE(blank->valueForKey(u"firstLetter").isNil());
}

TEST_F(PickListValuesTest, UseCountsFollowEachKindsRelationship)
{
    auto* series = value<CBSeries>(u"Series"_s, u"Saga"_s);
    auto* format = value(u"Format"_s, u"Hardcover"_s);
    auto* genre = value(u"Genre"_s, u"Horror"_s);
    auto* publisher = value<CBPublisher>(u"Publisher"_s, u"Image"_s);
    auto* weekly = value<CBFrequency>(u"Frequency"_s, u"Weekly"_s);
    for (int i = 1; i <= 3; ++i) {
        CBItem* c = comic(u"Saga %1"_s.arg(i));
        c->setValueForKey(u"Series", series);
        c->setValueForKey(u"Format", format);
        c->setValueForKey(u"Publisher", publisher);
        c->addToMany(*c->propertyNamed(u"Genres"), genre);
        // Only the first comic gets sections, two of them, so the series is used 3 + 2 = 5 times
        // while the other values stay at 3.
        if (i == 1) {
            section(c)->setValueForKey(u"Series", series);
            section(c)->setValueForKey(u"Series", series);
        }
    }
    series->setValueForKey(u"Frequency", weekly);
    // The issue number is unrelated to the use count; 54 is far from 5, so mixing them up would
    // show.
    series->setValueForKey(u"NumIssues", 54);
    ASSERT_TRUE(main().save());
    // The counts below have to come from the stored relationships, and each value is looked up
    // anew because the pointers above belong to the closed store.
    fixture.reopen();

    EXPECT_EQ(value(u"Series"_s, u"Saga"_s)->valueForKey(u"used").toInt(), 5)
        << "three items and two sections";
    EXPECT_EQ(value(u"Format"_s, u"Hardcover"_s)->used(), 3);
    EXPECT_EQ(value(u"Genre"_s, u"Horror"_s)->used(), 3);
    EXPECT_EQ(value(u"Publisher"_s, u"Image"_s)->used(), 3);
    // A frequency is used by series and not by comics, so one series gives 1 although it has three
    // comics.
    EXPECT_EQ(value(u"Frequency"_s, u"Weekly"_s)->used(), 1);
    // This lookup makes the genre, so a new, unsaved value has to count 0 and not fail.
    EXPECT_EQ(value(u"Genre"_s, u"Unused"_s)->used(), 0);
}

TEST_F(PickListValuesTest, ImagesAreNamedAfterTheValueAndKeptInTheImageFolder)
{
    CBLookupItem* value = this->value(u"Publisher"_s, u"Marvel"_s);
    // A fixed id makes the file names below predictable, as each one contains it.
    value->setUniqueID(12);
    // The folder is cut off, the rest is lower-cased, and spaces and the dot become underscores
    // before .jpg is added. The next case shows the limit: the middle part ends after 25
    // characters, at "file_nam".
    EXPECT_EQ(value->generateImageFileName(u"/x/Marvel Logo.PNG"_s), u"12__marvel_logo_png.jpg"_s);
    EXPECT_EQ(value->generateImageFileName(u"A Very Long Logo File Name Here.png"_s),
              u"12__a_very_long_logo_file_nam.jpg"_s);
    // This name is built from the value's own name, not from a source file.
    EXPECT_EQ(value->boxsetgenerateImageFileName(1), u"box_12_f_marvel.jpg"_s);

    // A value without an image shows the generic folder icon, while a missing template image gives
    // an empty path.
    EXPECT_EQ(value->ImageProcessedPath(), genericFolderIconPath());
    EXPECT_EQ(value->TemplateImageProcessedPath(), QString());
    value->setImage(u"/elsewhere/logo.jpg"_s);
    EXPECT_EQ(value->ImageProcessedPath(), u"/elsewhere/logo.jpg"_s);

    const QString source = QDir(fixture.folder()).filePath(u"Logo File.png"_s);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(source));
    ASSERT_TRUE(value->loadImageFromFile(source, u"Image"_s));
    // In the image folder just the file name is stored, and ImageProcessedPath puts the folder in
    // front when asked. A full path, as set above, is answered unchanged.
    EXPECT_EQ(value->Image(), u"12__logo_file_png.jpg"_s);
    EXPECT_EQ(value->ImageProcessedPath(),
              QDir(fixture.environment.images).filePath(u"12__logo_file_png.jpg"_s));
    EXPECT_TRUE(QFile::exists(value->ImageProcessedPath()));
    // A picture may be deleted when it lies in the image folder, which a bare file name does. An
    // absolute path elsewhere and ".." do not qualify.
    EXPECT_TRUE(value->canDeleteCurrentCoverAtPath(value->Image()));
    EXPECT_FALSE(value->canDeleteCurrentCoverAtPath(u"/etc/passwd"_s));
    EXPECT_FALSE(value->canDeleteCurrentCoverAtPath(u".."_s));

    // What is no image file is refused and changes nothing.
    EXPECT_FALSE(value->loadImageFromFile(QDir(fixture.folder()).filePath(u"missing.png"_s),
                                          u"TemplateImage"_s));
    // The device can be opened but never ends, so reading it to the end before deciding would hang
    // the test.
    EXPECT_FALSE(value->loadImageFromFile(u"/dev/zero"_s, u"TemplateImage"_s));
    EXPECT_TRUE(value->TemplateImage().isNull());

    // The user's own image folder keeps full paths, made when missing.
    const QString own = QDir(fixture.folder()).filePath(u"Own/Logos"_s);
    fixture.environment.defaults.insert(u"kPreferencesSaveImageIn"_s, 2);
    fixture.environment.defaults.insert(u"kPreferencesSaveImageFolder"_s, own);
    ASSERT_TRUE(value->loadImageFromFile(source, u"TemplateImage"_s));
    // The generated name is the same as in the image folder, so only the stored full path tells
    // the two copies apart. ImageProcessedPath's template counterpart then has nothing to add.
    EXPECT_EQ(value->TemplateImage(), QDir(own).filePath(u"12__logo_file_png.jpg"_s));
    EXPECT_EQ(value->TemplateImageProcessedPath(), value->TemplateImage());
    // The folder chosen in the settings counts as well, so a picture kept there may be deleted
    // too.
    EXPECT_TRUE(value->canDeleteCurrentCoverAtPath(value->TemplateImage()));
}

// The expected name tells which series was answered: it differs from the asked name when the id
// decided.
struct SeriesIdCase {
    const char* id;
    const char* name;
    const char* expected; // display name of the series answered
    qint64 expectedTavID;
};

TEST_F(PickListValuesTest, ASeriesIsFoundByItsOnlineIdOnlyWhenTheIdIsANumberAboveZero)
{
    auto* linked = value<CBSeries>(u"Series"_s, u"Linked"_s);
    linked->setTavID(1234);
    // This series has id 0, so a lookup that turned "abc" or "0" into 0 and searched by it would
    // wrongly find it.
    value<CBSeries>(u"Series"_s, u"Unlinked"_s); // TavID 0
    ASSERT_TRUE(main().save());

    // The rows share one store, and series made by earlier rows stay for later ones. Leading
    // digits are enough, so "1234abc" finds 1234, while "-5" is not stored as an id and its new
    // series gets 0.
    const SeriesIdCase cases[] = {
        {"1234", "Another name", "Linked", 1234}, // by id, whatever the name
        {"1234abc", "Another name", "Linked", 1234},
        {"77", "New", "New", 77},           // created with the id
        {"", "Fresh", "Fresh", 0},          // not an id: by name, created unlinked
        {"0", "Linked", "Linked", 1234},    // by name
        {"abc", "Unlinked", "Unlinked", 0}, // by name, not "any series with id 0"
        {"-5", "Other", "Other", 0},
    };
    for (const SeriesIdCase& c : cases) {
        CBSeries* found =
            CBSeries::objectWithSeriesID(QString::fromUtf8(c.id), u"Series"_s, u"DisplayName"_s,
                                         QString::fromUtf8(c.name), main());
        ASSERT_NE(found, nullptr) << c.id;
        EXPECT_EQ(found->DisplayName(), QString::fromUtf8(c.expected)) << c.id;
        EXPECT_EQ(found->TavID(), c.expectedTavID) << c.id;
        // A series just made has its unique id at once, without a save.
        EXPECT_GT(found->uniqueID(), 0) << c.id;
    }
    // Linked and Unlinked were there before; the rows add New, Fresh and Other, and the remaining
    // rows have to find an existing series.
    EXPECT_EQ(count(u"Series"_s), 5);
    // A null id gives no series even with a name, unlike the empty id in the table, which falls
    // back to the name. A missing name likewise gives none, even with a usable id.
    EXPECT_EQ(
        CBSeries::objectWithSeriesID(QString(), u"Series"_s, u"DisplayName"_s, u"X"_s, main()),
        nullptr);
    EXPECT_EQ(CBSeries::objectWithSeriesID(u"5"_s, u"Series"_s, u"DisplayName"_s, Value(), main()),
              nullptr);
}

TEST_F(PickListValuesTest, SeriesTextsFollowTheSettings)
{
    auto* series = value<CBSeries>(u"Series"_s, u"The Boys"_s);
    EXPECT_EQ(series->titleString(), u"The Boys"_s);
    EXPECT_EQ(series->sortString(), u"Boys"_s);
    fixture.environment.defaults.insert(u"kPreferencesShowSortNamesForSeries"_s, true);
    EXPECT_EQ(series->titleString(), u"Boys"_s);
    // Switched off again so that the next setting is tested by itself.
    fixture.environment.defaults.insert(u"kPreferencesShowSortNamesForSeries"_s, false);
    fixture.environment.defaults.insert(u"kPreferencesDoNotSortOnSortTitle"_s, true);
    EXPECT_EQ(series->sortString(), u"The Boys"_s);

    // A flag that was never set reads as "No".
    EXPECT_EQ(series->valueForKey(u"completeString").toString(), u"No"_s);
    series->setValueForKey(u"completeBool", true);
    EXPECT_EQ(series->valueForKey(u"completeString").toString(), u"Yes"_s);
    // Backdrop's index 12 is the last place in a list of 13, so a key added before it or a column
    // added alone breaks one of these checks.
    EXPECT_EQ(CBSeries::editLookupKeys().indexOf(u"Backdrop"_s), 12);
    EXPECT_EQ(CBSeries::editLookupColumns().size(), 13);

    EXPECT_TRUE(series->backdropImage().isNull());
    // A name whose file does not exist gives a null image, just as no name does.
    series->setValueForKey(u"Backdrop", u"missing.jpg"_s);
    EXPECT_TRUE(series->backdropImage().isNull());
}

TEST_F(PickListValuesTest, TheFrequencyTextIsTheEditedFrequencysName)
{
    auto* series = value<CBSeries>(u"Series"_s, u"Saga"_s);
    series->setValueForKey(u"Frequency", value(u"Frequency"_s, u"Monthly"_s));
    // The text is filled from the Frequency relationship only by this call, and unloadTransients
    // clears it to nil, so it has to be read between the two.
    series->loadTransients();
    EXPECT_EQ(series->valueForKey(u"frequencyString").toString(), u"Monthly"_s);
    EXPECT_EQ(series->keyPathsNeedsObserving(), QStringList{u"frequencyString"_s});
    series->unloadTransients();
    EXPECT_TRUE(series->valueForKey(u"frequencyString").isNil());
}

} // namespace
