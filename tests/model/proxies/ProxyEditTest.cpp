// Editing through a proxy: the keys it mirrors pass to its records only while it is prepared,
// the role of a credit proxy, name fields that edit the person, new and removed records, undo.

#include "ProxyFixture.h"

#include "model/entities/CBCharacter.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/proxies/CBComicPickListProxies.h"
#include "model/proxies/CBComicProxyCharacter.h"
#include "model/proxies/CBComicProxyCreator.h"
#include "model/proxies/CBComicProxyLocalLink.h"
#include "model/proxies/CBProxyOnlineLink.h"

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// The three pointers below borrow from the store and from proxies; they are set by
// makeWriterProxy(), so a test calls it before it touches writer or credits.
class ProxyEditTest : public cv::test::ProxyFixture
{
protected:
    // One writer credit for Jane Doe on each of two comics, as one proxy.
    void makeWriterProxy()
    {
        // Both credits name the same person in the same role on different comics, which is what
        // lets proxiesOfClass() fold two records into one proxy.
        first = comic();
        second = comic();
        credits = list({credit(first, u"Jane Doe"_s, 1), credit(second, u"Jane Doe"_s, 1)});
        proxies = CBProxyItem::proxiesOfClass(u"CBComicProxyCreator", u"Creators"_s,
                                              list({first, second}));
        // ASSERT macros return from the function they stand in and so need a void one, which is
        // why the results are handed over in members.
        ASSERT_EQ(proxies.size(), 1u);
        // writer points into proxies and stays valid only as long as that list keeps its first
        // element.
        writer = dynamic_cast<CBComicProxyCreator*>(proxies.front().get());
        ASSERT_NE(writer, nullptr);
    }
    // Reads the records themselves, not the proxy, in the order of credits. A key without a value
    // comes out as an empty text, so a test can tell an edit that stayed in the proxy from one
    // that reached the records.
    QStringList creditTexts(QStringView key) const
    {
        QStringList texts;
        for (const Reflectable* c : credits)
            texts << c->valueForKey(key).toString();
        return texts;
    }

    CBComic* first = nullptr;
    CBComic* second = nullptr;
    ObjectList credits;
    ProxyList proxies;
    CBComicProxyCreator* writer = nullptr;
};

TEST_F(ProxyEditTest, LinkedKeysPassToTheRecordsOnlyWhileThePreparedProxyEdits)
{
    makeWriterProxy();
    // Not prepared yet, so the text stays in the proxy and both records still answer with an empty
    // one.
    writer->setValueForKey(u"creditPersonString", Value(u"Alan Moore"_s));
    EXPECT_EQ(creditTexts(u"creditPersonString"), QStringList({u""_s, u""_s}));
    EXPECT_EQ(writer->creditPersonString(), u"Alan Moore"_s);

    ASSERT_TRUE(writer->prepareItemForBeginEdit());
    // Preparing copies the representative's values without writing them back.
    EXPECT_EQ(writer->creditPersonString(), u"Jane Doe"_s);
    EXPECT_EQ(writer->RoleID(), 1);
    // The representative is the last managed record, here the credit on the second comic, so
    // copied values are compared with credits.last().
    EXPECT_EQ(writer->theSortName(), credits.last()->valueForKey(u"theSortName").toString());
    startEdit();
    // The two keys differ: Rank is a stored value, while creditPersonString is a typed text held
    // by the record during the edit. The credited name is therefore checked through DisplayName,
    // after commitEdits() has run.
    writer->setValueForKey(u"creditPersonString", Value(u"Alan Moore"_s));
    writer->setValueForKey(u"Rank", Value(qint64(4)));
    EXPECT_EQ(creditTexts(u"creditPersonString"), QStringList({u"Alan Moore"_s, u"Alan Moore"_s}));
    EXPECT_EQ(creditTexts(u"Rank"), QStringList({u"4"_s, u"4"_s}));
    writer->commitEdits(metadata);
    EXPECT_EQ(creditTexts(u"DisplayName"), QStringList({u"Alan Moore"_s, u"Alan Moore"_s}));
    ASSERT_TRUE(writer->prepareItemForEndEdit());

    // Ending the edit cuts the link again: the 9 stays out of the records, which keep the 4
    // written while prepared, and the copied sort name is gone from the proxy.
    writer->setValueForKey(u"Rank", Value(qint64(9)));
    EXPECT_EQ(creditTexts(u"Rank"), QStringList({u"4"_s, u"4"_s}));
    EXPECT_EQ(writer->theSortName(), u""_s);

    // The whole edit undoes step by step back to Jane Doe in rank 1.
    while (undo()) {
    }
    // startEdit() emptied the stack after the credits were made, so undoing until nothing is left
    // takes back the edit but not the records.
    EXPECT_EQ(creditTexts(u"DisplayName"), QStringList({u"Jane Doe"_s, u"Jane Doe"_s}));
    EXPECT_EQ(creditTexts(u"Rank"), QStringList({u"1"_s, u"1"_s}));
}

TEST_F(ProxyEditTest, PreparingKeepsTextsTypedIntoARecordBeingEdited)
{
    makeWriterProxy();
    auto* typedInto = dynamic_cast<CBCreator*>(credits.last());
    // The representative is put into editing on its own first, with a text that has not been
    // committed to a person.
    typedInto->prepareItemForBeginEdit();
    typedInto->setValueForKey(u"creditPersonString", Value(u"Typed"_s));
    writer->prepareItemForBeginEdit();
    // Preparing the proxy prepares a record that is already being edited. That must not reload
    // Jane Doe over the typed text or forget that the text was changed, since a later commit
    // depends on both.
    EXPECT_EQ(writer->creditPersonString(), u"Typed"_s);
    EXPECT_EQ(typedInto->transientChanged(), QStringList({u"creditPersonString"_s}));
}

TEST_F(ProxyEditTest, RenamingAGenreThroughItsProxyRenamesItEverywhere)
{
    Object* genre = named(u"Genre"_s, u"Horor"_s);
    CBComic* a = comic();
    CBComic* b = comic();
    // Both comics hold the same genre object, so one rename has to show on each of them.
    hold(a, u"Genres", genre);
    hold(b, u"Genres", genre);
    CBComicProxyGenre proxy;
    proxy.initWithManagedCollectibles({}, list({genre}));
    proxy.setDisplayName(u"Not yet"_s); // unprepared: the proxy's own name only
    EXPECT_EQ(genre->valueForKey(u"DisplayName").toString(), u"Horor"_s);
    proxy.prepareItemForBeginEdit();
    // Preparing replaces the proxy's own "Not yet" with the name of its record.
    EXPECT_EQ(proxy.DisplayName(), u"Horor"_s);
    // Unlike a credit's typed person, a genre's DisplayName reaches the record at once, so this
    // edit needs no commitEdits().
    proxy.setValueForKey(u"DisplayName", Value(u"Horror"_s));
    proxy.prepareItemForEndEdit();
    for (const CBComic* item : {a, b})
        EXPECT_EQ(item->valueForKeyPath(u"Genres.DisplayName").toValueList(),
                  ValueList({Value(u"Horror"_s)}));
    EXPECT_EQ(genre->valueForKey(u"DisplayName").toString(), u"Horror"_s);
    ASSERT_TRUE(main().save());
    fixture.reopen();
    // Asking by a fetch after reopening shows that the new name was stored, and the count of 1
    // that the genre was renamed and not doubled.
    FetchRequest genres;
    genres.entityName = u"Genre"_s;
    genres.predicate = Predicate::equals(u"DisplayName", Value(u"Horror"_s));
    EXPECT_EQ(main().count(genres), 1);
}

TEST_F(ProxyEditTest, SettingTheRoleIsUndoableAndAnUnknownRoleClearsIt)
{
    makeWriterProxy();
    writer->prepareItemForBeginEdit();
    EXPECT_EQ(writer->role(metadata), u"Writer"_s);
    // Role 1 belongs to the field with key 401, so relabelling that field changes what role()
    // answers although RoleID stays 1.
    metadata.setFieldNameMetadataForKey(u"401"_s, u"Author"_s);
    EXPECT_EQ(writer->role(metadata), u"Author"_s); // the label the user gave the field
    // The label is put back so that the rest of the test works with the usual names.
    metadata.setFieldNameMetadataForKey(u"401"_s, u"Writer"_s);

    // The expected id is looked up in the same metadata that setRole() is given, from field name
    // to metadata key to role id, so no number has to be repeated here.
    const QString pencillerKey = metadata.fieldNameMetadataForFieldName(u"Penciller"_s).metadataKey;
    const std::optional<int> penciller = metadata.roleIDForRole(pencillerKey);
    ASSERT_TRUE(penciller.has_value());
    startEdit();
    writer->setRole(u"Penciller"_s, metadata);
    EXPECT_EQ(writer->RoleID(), *penciller);
    const QString id = QString::number(*penciller);
    EXPECT_EQ(creditTexts(u"RoleID"), QStringList({id, id}));
    // One group for two changed records: a single undo must bring both back to role 1.
    EXPECT_EQ(undoGroups(), 1u);
    ASSERT_TRUE(undo());
    EXPECT_EQ(creditTexts(u"RoleID"), QStringList({u"1"_s, u"1"_s}));

    // A name without a role does not leave the former role standing: the proxy's RoleID becomes
    // empty and each record's value nil.
    writer->setRole(u"No such role"_s, metadata);
    EXPECT_FALSE(writer->RoleID().has_value());
    EXPECT_TRUE(credits[0]->valueForKey(u"RoleID").isNil());
    EXPECT_TRUE(credits[1]->valueForKey(u"RoleID").isNil());
}

TEST_F(ProxyEditTest, ARemovedProxyDeletesItsRecordsAndUndoRestoresThem)
{
    makeWriterProxy();
    writer->prepareItemForBeginEdit();
    startEdit();
    // Removing also ends the prepared state and lets go of the records, so the proxy no longer
    // refers to credits that are being deleted.
    writer->remove();
    EXPECT_FALSE(writer->itemPrepared());
    EXPECT_TRUE(writer->managedItems().isEmpty());
    EXPECT_TRUE(first->Creators().isEmpty());
    EXPECT_TRUE(second->Creators().isEmpty());
    EXPECT_EQ(undoGroups(), 1u);
    // Undo is checked on the comics, whose lists must hold the credits again with their person
    // still attached; the save then shows that the restored records can be stored.
    ASSERT_TRUE(undo());
    ASSERT_EQ(first->Creators().size(), 1);
    ASSERT_EQ(second->Creators().size(), 1);
    EXPECT_EQ(first->valueForKeyPath(u"Creators.DisplayName").toValueList().value(0).toString(),
              u"Jane Doe"_s);
    ASSERT_TRUE(main().save());
}

TEST_F(ProxyEditTest, ACheckOnCreditsGivesEachComicItsOwnRecordAndNoOneElses)
{
    makeWriterProxy();
    CBComic* third = comic(); // selected, but Jane Doe wrote nothing of it
    writer->setSelectedCollectibles(list({first, second, third}));
    // Two of the three selected comics have the credit, and -1 stands for such a mixed state.
    EXPECT_EQ(writer->isChecked(), -1);
    writer->setIsChecked(0);
    EXPECT_TRUE(first->Creators().isEmpty());
    EXPECT_TRUE(second->Creators().isEmpty());
    writer->setIsChecked(1);
    // Checking again puts back the very records that were taken off, each on the comic it came
    // from: credits[0] on first, credits[1] on second.
    EXPECT_TRUE(holds(first, u"Creators", dynamic_cast<Object*>(credits[0])));
    EXPECT_TRUE(holds(second, u"Creators", dynamic_cast<Object*>(credits[1])));
    // A credit belongs to one comic: the third is not handed another comic's record.
    EXPECT_TRUE(third->Creators().isEmpty());
    EXPECT_EQ(writer->isChecked(), -1);
}

TEST_F(ProxyEditTest, AProxyWithoutItemsRemovesNothing)
{
    Object* genre = named(u"Genre"_s, u"Horror"_s);
    CBComicProxyGenre proxy;
    // The first list, the comics, is empty here. remove() then only lets go of the genre, unlike
    // the credit proxy above, which was built over comics and deletes its records.
    proxy.initWithManagedCollectibles({}, list({genre}));
    proxy.remove();
    EXPECT_TRUE(proxy.managedItems().isEmpty());
    EXPECT_FALSE(genre->isDeleted());
}

TEST_F(ProxyEditTest, NameFieldsEditTheCreditedPersonOrTheProxysOwnName)
{
    makeWriterProxy();
    CBComic* third = comic();
    // Same person but another role, on a comic the proxy does not cover: a change seen here can
    // only have come through the shared person.
    CBCreator* elsewhere = credit(third, u"Jane Doe"_s, 3);
    // The proxy is not prepared, yet this write goes through: name fields act on the
    // representative's person directly, while creditPersonString would have stayed in the proxy.
    writer->setValueForKey(u"DisplayName", Value(u"Jane Q. Doe"_s));
    EXPECT_EQ(elsewhere->DisplayName(), u"Jane Q. Doe"_s); // the person itself was renamed
    writer->setLastName(u"Roe"_s);
    EXPECT_EQ(writer->LastName(), u"Roe"_s);
    // The same id shows that the rename changed the shared person and did not move the credits to
    // a new one.
    EXPECT_EQ(writer->PersonUniqueID(), elsewhere->PersonUniqueID());

    CBComicProxyCreator empty; // no representative: no person
    empty.setDisplayName(u"Own"_s);
    EXPECT_EQ(empty.DisplayName(), u"Own"_s);
    EXPECT_TRUE(empty.PersonUniqueID().isNull());
    EXPECT_EQ(empty.valueForKey(u"description").toString(), u"0)  - "_s);
}

TEST_F(ProxyEditTest, ACharacterProxyEditsTheCharactersAlias)
{
    CBComic* item = comic();
    auto* appearance = dynamic_cast<CBCharacter*>(insert(u"Character"_s));
    Object* hero = named(u"CharacterPerson"_s, u"Peter Parker"_s);
    // The alias lives on the CharacterPerson, so the appearance has to be linked to one before the
    // proxy can read or write it.
    appearance->setValueForKey(u"CharacterPerson", Value(static_cast<Reflectable*>(hero)));
    RankedLists::append(*item, u"Characters", *appearance);
    ProxyList proxies =
        CBProxyItem::proxiesOfClass(u"CBComicProxyCharacter", u"Characters"_s, list({item}));
    ASSERT_EQ(proxies.size(), 1u);
    // Works without preparing, as with the name fields of a credited person: the value lands on
    // hero, and the proxy reads it back from there.
    proxies[0]->setValueForKey(u"Alias", Value(u"Spider-Man"_s));
    EXPECT_EQ(hero->valueForKey(u"Alias").toString(), u"Spider-Man"_s);
    EXPECT_EQ(proxies[0]->valueForKey(u"Alias").toString(), u"Spider-Man"_s);
    proxies[0]->prepareItemForBeginEdit();
    EXPECT_EQ(proxies[0]->valueForKey(u"characterPersonString").toString(), u"Peter Parker"_s);
}

TEST_F(ProxyEditTest, NewRecordsAreMadeForEveryItemAndLinksWriteAllFourFields)
{
    CBComic* a = comic();
    CBComic* b = comic();
    startEdit();
    CBComicProxyLocalLink proxy;
    // One link is made for each comic, so two comics give two records with the same starting
    // values, and the proxy manages both.
    proxy.initWithNewItems(list({a, b}), u"LocalLink"_s,
                           {{u"URL"_s, Value(u"/comics/a.cbz"_s)},
                            {u"Description"_s, Value(u"Scan"_s)},
                            {u"Rank"_s, Value(qint64(1))}},
                           main());
    ASSERT_EQ(proxy.managedItems().size(), 2);
    EXPECT_EQ(proxy.managedCollectibles(), list({a, b}));
    EXPECT_EQ(proxy.isChecked(), 1); // each comic holds its own new link
    for (CBComic* item : {a, b})
        EXPECT_EQ(item->valueForKeyPath(u"LocalLinks.URL").toValueList(),
                  ValueList({Value(u"/comics/a.cbz"_s)}));
    proxy.prepareItemForBeginEdit();
    EXPECT_EQ(proxy.URL(), u"/comics/a.cbz"_s);
    EXPECT_EQ(proxy.Type(), proxy.lastManagedItem()->valueForKey(u"Type").toString());
    // The proxy is prepared, so each value is written to both links and not only to the
    // representative.
    proxy.setValueForKey(u"TypeID", Value(qint64(2)));
    proxy.setValueForKey(u"Description", Value(u"Cover scan"_s));
    for (const Reflectable* link : proxy.managedItems()) {
        EXPECT_EQ(link->valueForKey(u"TypeID").toInt(), 2);
        EXPECT_EQ(link->valueForKey(u"Description").toString(), u"Cover scan"_s);
    }
    ASSERT_TRUE(main().save());

    // Web links of two comics that agree in all four fields are one proxy (a field without a
    // value equals nothing, so both need a description).
    for (CBComic* item : {a, b}) {
        // Each comic gets a link object of its own; the single proxy expected below comes from
        // equal field values, not from a shared record.
        CBItem* link = insert(u"OnlineLink"_s);
        link->setValueForKey(u"URL", Value(u"https://example.org"_s));
        link->setValueForKey(u"Description", Value(u"Home"_s));
        link->setValueForKey(u"Rank", Value(qint64(1)));
        hold(item, u"OnlineLinks", link);
    }
    EXPECT_EQ(CBProxyItem::proxiesOfClass(u"CBComicProxyOnlineLink", u"OnlineLinks"_s, list({a, b}))
                  .size(),
              1u);
}

} // namespace
