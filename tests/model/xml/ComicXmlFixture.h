/*
 * Builds comics in a test store and turns their text forms into strings that stay the same from
 * run to run. A test takes a comic from newComic or populatedComic, writes it with writer() or
 * another form built on the same metadata, passes the text through pinned, and compares it with
 * what golden returns. The store and the metadata are shared by all helpers, and the constructor
 * prepares both before a comic can be made. The populated comic's values are literals, so changing
 * one also changes each golden text that holds it.
 */
#pragma once

// A store with an empty and a fully populated comic (a section, two credits, characters, links,
// user-defined values, covers with non-ASCII names) for the text forms of a comic, with locale,
// clock and identities pinned, and golden-file comparison.

#include "../entities/EntityStoreFixture.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/RankedLists.h"
#include "model/xml/ItemXmlWriter.h"
#include "registry/CBComicApplicationDelegate.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace cv::test
{

using namespace cv::model;
using namespace Qt::StringLiterals;

class ComicXmlFixture : public ::testing::Test
{
protected:
    ComicXmlFixture()
    {
        // The image folder is made here because saving an image does not create missing folders,
        // and imageFile does not check whether its save worked.
        metadata.init();
        metadata.initFieldNameMetadata();
        QDir().mkpath(store.environment.images);
    }

    Context& main() { return store.main(); }

    // A new comic with a pinned cloud identity (a new one is random).
    CBComic* newComic()
    {
        auto* comic = dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, main()));
        // The hash is built from the comic's own id: with uniqueID 3 it reads c0ffee3. Comics with
        // different ids therefore keep different hashes within one test.
        comic->setNimboraHash(u"c0ffee%1"_s.arg(comic->uniqueID()));
        return comic;
    }
    Reflectable* named(const QString& entity, const QString& name)
    {
        // The object is identified by its DisplayName alone, so the same entity and name can be
        // asked for again, as populatedComic does for a writer and a character that the comic and
        // its section share.
        return CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, Value(name),
                                                       main());
    }
    void set(Reflectable& object, const QString& key, const QString& entity, const QString& name)
    {
        // The key names the relation on the object and the entity names the kind of object to look
        // up; they are separate because the two need not be equal.
        object.setValueForKey(key, Value(named(entity, name)));
    }
    // A small image in the image folder under `name`; the name as a stored value.
    QString imageFile(const QString& name)
    {
        // Only the bare file name is returned, and that is what goes into the cover fields. The
        // file itself lies in the image folder, so a form that looks for the cover on disk finds a
        // real PNG.
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(QDir(store.environment.images).filePath(name), "PNG");
        return name;
    }
    Object* link(const QString& entity, const QString& url, const QString& description, qint64 type)
    {
        // One helper serves web and local links alike; the entity name decides which of the two is
        // made, and the type number is stored as given.
        CBItem* link = CBItem::newObjectWithEntityName(entity, main());
        link->setValueForKey(u"URL", Value(url));
        link->setValueForKey(u"Description", Value(description));
        link->setValueForKey(u"TypeID", Value(type));
        return link;
    }
    int role(const char* key) const
    {
        // An unknown role key gives 0 instead of stopping the test, so a misspelt key shows up
        // only in the written text.
        return metadata.roleIDForRole(QString::fromLatin1(key)).value_or(0);
    }

    // Every field the item XML holds, with texts that need escaping.
    CBComic* populatedComic()
    {
        CBComic* comic = newComic();
        // Ampersand, angle brackets and quotation marks each have to be escaped in XML, in element
        // text or in attributes.
        comic->setTitle(u"Batman & Robin <Year \"One\">"_s);
        comic->setValueForKey(u"TitleSort", Value(u"Batman and Robin"_s));
        comic->setValueForKey(u"SubTitle", Value(u"Part 1 of 4"_s));
        // The characters ]]> would end a CDATA section early, and the line break has to survive
        // the writing.
        comic->setValueForKey(u"Plot", Value(u"First line\nSecond line with ]]> inside"_s));
        // The tag is part of the text; it must come out as characters and not as an element.
        comic->setValueForKey(u"Notes", Value(u"Signed <br>\nat the fair"_s));
        comic->setValueForKey(u"MyRating", Value(qint64(4)));
        comic->setValueForKey(u"NumberOfPages", Value(qint64(32)));
        comic->setValueForKey(u"Index", Value(qint64(7)));
        comic->setValueForKey(u"Quantity", Value(qint64(2)));
        comic->setCollectionStatus(CBCollectible::InCollection);
        comic->setValueForKey(u"Rare", Value(true));
        comic->setValueForKey(u"ReadIt", Value(true));
        comic->setValueForKey(u"ReadTimes", Value(qint64(3)));
        comic->setValueForKey(u"WraparoundCover", Value(true));
        comic->setIssueNumber(12);
        comic->setIssueExtension(u"A"_s);
        comic->setBarcode(u"9781401207526"_s);
        comic->setTAVID(u"4711"_s);
        comic->setValueForKey(u"TAVLastRevision", Value(qint64(5)));
        comic->setValueForKey(u"PurchasePrice", Value(12.5));
        comic->setValueForKey(u"CurrentValue", Value(20.0));
        comic->setValueForKey(u"CoverPrice", Value(2.95));
        // The dates differ in completeness on purpose of coverage: publication has year, month and
        // day, purchase and release have year and month, and reading has a year alone. A form must
        // cope with the missing parts.
        for (const auto& [key, value] : {std::pair{u"PublicationYear"_s, u"1985"_s},
                                         {u"PublicationMonth"_s, u"3"_s},
                                         {u"PublicationDay"_s, u"4"_s},
                                         {u"PurchaseYear"_s, u"2020"_s},
                                         {u"PurchaseMonth"_s, u"12"_s},
                                         {u"ReadYear"_s, u"2021"_s},
                                         {u"ReleaseYear"_s, u"1985"_s},
                                         {u"ReleaseMonth"_s, u"2"_s}})
            comic->setValueForKey(key, Value(value));

        // The series is fetched outside the loop below because it also needs an online id and is
        // used again for the section.
        CBItem* series = CBItem::objectWithEntityNameAndProperty(u"Series"_s, u"DisplayName"_s,
                                                                 Value(u"&Dark Knight"_s), main());
        series->setValueForKey(u"TavID", Value(qint64(99)));
        comic->setValueForKey(u"Series", Value(series));
        // In these pairs the relation and its entity have the same name, which is why the key is
        // passed twice to set.
        for (const auto& [key, name] : {std::pair{u"Format"_s, u"Prestige"_s},
                                        {u"PrintedBy"_s, u"Quebecor"_s},
                                        {u"Country"_s, u"USA"_s},
                                        {u"Language"_s, u"English"_s},
                                        {u"Store"_s, u"Shop"_s},
                                        {u"Condition"_s, u"Near Mint"_s},
                                        {u"Location"_s, u"Box 3"_s},
                                        {u"Age"_s, u"Modern"_s},
                                        {u"SeriesGroup"_s, u"Bat"_s},
                                        {u"Edition"_s, u"First"_s},
                                        {u"Crossover"_s, u"Crisis"_s},
                                        {u"StoryArc"_s, u"Year One"_s},
                                        {u"Imprint"_s, u"Black Label"_s},
                                        {u"Color"_s, u"Color"_s},
                                        {u"Publisher"_s, u"DC Comics"_s},
                                        {u"Owner"_s, u"Kim"_s}})
            set(*comic, key, key, name);
        // Lists cannot be set by value like the single relations; each entry is added through the
        // property that describes the list.
        for (const char* genre : {"Superhero", "Crime"})
            comic->addToMany(*comic->propertyNamed(u"Genres"),
                             dynamic_cast<Object*>(named(u"Genre"_s, QString::fromLatin1(genre))));
        for (const char* tag : {"Signed", "Boxed"})
            comic->addToMany(*comic->propertyNamed(u"Tags"),
                             dynamic_cast<Object*>(named(u"Tag"_s, QString::fromLatin1(tag))));

        comic->addCredit(dynamic_cast<Object*>(named(u"CreditPerson"_s, u"Alan Moore"_s)),
                         role("dfWriter"));
        comic->addCredit(dynamic_cast<Object*>(named(u"CreditPerson"_s, u"Brian Bolland"_s)),
                         role("dfArtist"));
        // Joker is added before Batman, so the text shows whether a form keeps the order of adding
        // or sorts by name.
        comic->addCharacter(dynamic_cast<Object*>(named(u"CharacterPerson"_s, u"Joker"_s)));
        comic->addCharacter(dynamic_cast<Object*>(named(u"CharacterPerson"_s, u"Batman"_s)));
        // Links go through RankedLists::append and not through addToMany. The address holds an
        // ampersand to be escaped, and the second link has no description, which covers the empty
        // case.
        RankedLists::append(*comic, u"OnlineLinks",
                            *link(u"OnlineLink"_s, u"http://example.org/?a=1&b=2"_s, u"Home"_s, 4));
        RankedLists::append(*comic, u"LocalLinks",
                            *link(u"LocalLink"_s, u"/books/read.pdf"_s, {}, 5));

        // Accents, a space, a number sign and Chinese characters all need percent-encoding in a
        // URL path; an unescaped # would start a fragment.
        comic->setValueForKey(u"FrontCover", Value(imageFile(u"été #1.png"_s)));
        comic->setValueForKey(u"BackCover", Value(imageFile(u"漫画 back.png"_s)));
        comic->setValueForKey(u"PreviewArt", Value(imageFile(u"préview.png"_s)));
        comic->setValueForKey(u"Backdrop", Value(imageFile(u"backdrop.png"_s)));

        ItemUserDefinedValues& values = comic->userDefinedValues();
        // The value comes first and the field name second. The four fields use different type
        // numbers, and two of the values hold an ampersand.
        values.addUserDefinedValueForFieldName(u"Ann & Bob"_s, u"Signed by"_s, 0, u"1;9"_s);
        values.addUserDefinedValueForFieldName(u"Top & Left"_s, u"Shelf"_s, 1, u"1"_s);
        values.addUserDefinedValueForFieldName(u"3.5"_s, u"Grade"_s, 3, u"1"_s);
        values.addUserDefinedValueForFieldName(u"5-3-2024"_s, u"Graded on"_s, 5, u"1"_s);

        auto* section =
            dynamic_cast<CBComicStory*>(CBItem::newObjectWithEntityName(u"ComicStory"_s, main()));
        section->setValueForKey(u"Title", Value(u"The Killing Joke"_s));
        section->setValueForKey(u"SubTitle", Value(u"Prologue"_s));
        section->setValueForKey(u"Plot", Value(u"A plot"_s));
        section->setValueForKey(u"IssueNumber", Value(3.0));
        section->setValueForKey(u"IssueExtension", Value(u"b"_s));
        section->setValueForKey(u"MyRating", Value(qint64(5)));
        section->setValueForKey(u"StartPage", Value(qint64(3)));
        section->setValueForKey(u"NumberOfPages", Value(qint64(20)));
        // The section shares the comic's series object, so both refer to one record with online id
        // 99.
        section->setValueForKey(u"Series", Value(series));
        set(*section, u"Color"_s, u"Color"_s, u"Black & White"_s);
        section->setValueForKey(u"FrontCover", Value(imageFile(u"séction.png"_s)));
        section->addCredit(dynamic_cast<Object*>(named(u"CreditPerson"_s, u"Alan Moore"_s)),
                           role("dfWriter"));
        section->addCharacter(dynamic_cast<Object*>(named(u"CharacterPerson"_s, u"Batman"_s)));
        // The same field name as on the comic, with the same type and list text but another value,
        // so a form must keep the values of comic and section apart.
        section->userDefinedValues().addUserDefinedValueForFieldName(u"Gold"_s, u"Signed by"_s, 0,
                                                                     u"1;9"_s);
        section->setRank(1);
        comic->addToMany(*comic->propertyNamed(u"Stories"), section);
        comic->setValueForKey(u"IsTPB", Value(true));
        // Taking the date from the store's clock keeps it equal on every run; the current time
        // would make each golden comparison fail.
        comic->setValueForKey(u"LastEditDate", Value(store.environment.clock));
        return comic;
    }

    // The temporary image folder as "$IMAGES", so that texts compare across runs.
    QString pinned(QString text) const
    {
        // The folder can appear as plain text or percent-encoded with its slashes kept. For a
        // folder named /tmp/a b the second form is /tmp/a%20b, which the first replacement would
        // miss. Without special characters both forms are equal, and the second replacement finds
        // nothing left.
        const QString folder = store.environment.images;
        text.replace(folder, u"$IMAGES"_s);
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(folder, "/")), u"$IMAGES"_s);
        return text;
    }

    // The golden file's text; with CV_WRITE_GOLDEN set the actual text is written instead (for
    // reviewing a deliberate change).
    static std::string golden(const char* name, const QString& actual)
    {
        const QString path =
            QStringLiteral(CV_TEST_DATA_DIR "/itemxml/") + QString::fromLatin1(name);
        QFile file(path);
        // In writing mode the actual text is returned, so the comparison passes whatever it holds.
        // If the file cannot be opened for writing, the code goes on to read it as usual.
        if (qEnvironmentVariableIsSet("CV_WRITE_GOLDEN") && file.open(QIODevice::WriteOnly)) {
            file.write(actual.toUtf8() + '\n');
            return actual.toStdString();
        }
        // The marker names the path, so a missing file fails the comparison with a message that
        // says where it was expected.
        if (!file.open(QIODevice::ReadOnly))
            return "<missing golden file " + path.toStdString() + ">";
        QString text = QString::fromUtf8(file.readAll());
        // Writing adds one line break at the end, and exactly one is taken off here; a line break
        // belonging to the text itself is kept.
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text.toStdString();
    }

    ItemXmlWriter writer() const
    {
        // The writer is given the address of the environment, so it should not be used after the
        // fixture is gone.
        return ItemXmlWriter::forEnvironment(metadata, &store.environment);
    }

    // Members are built in this order and destroyed in reverse, so the store exists before the
    // metadata and outlives it.
    EntityStoreFixture store;
    CBComicApplicationDelegate metadata;
};

} // namespace cv::test
