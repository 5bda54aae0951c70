// Previous and Next of the comic edit window, opened by the edit sheet over a real store on
// three comics that differ in every list: each step saves the comic left and shows the next one
// in every tab, lists and tables included, so that nothing typed for one comic reaches another.

#include "editing/EditStoreFixture.h"
#include "editing/FieldWindowsFixture.h"

#include "editing/PersonTableModel.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBClearableTextView.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBLinkTable.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/RankedLists.h"
#include "support/ui/ScriptedAlerts.h"
#include "ui/CBLazyComboBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::Value;

// What the window shows of one comic, tab by tab.
struct ShownComic {
    QString title;
    QString plot;
    QStringList credits;
    QStringList characters;
    QStringList stories;
    QStringList webLinks;
    QStringList fileLinks;
};

// One comic of the fixture, as stored and as the window must show it.
struct Sample {
    const char* title;
    QStringList credits;
    QStringList characters;
    QStringList stories;
    QStringList webLinks;
    QStringList fileLinks;
};

const Sample kSamples[] = {
    {"Watchmen",
     {u"Alan Moore"_s, u"Dave Gibbons"_s},
     {u"Rorschach"_s},
     {u"At Midnight"_s},
     {u"https://example.org/watchmen"_s},
     {}},
    {"Sandman",
     {u"Neil Gaiman"_s},
     {u"Dream"_s, u"Death"_s},
     {u"Sleep"_s, u"Imperfect Hosts"_s},
     {},
     {u"/books/sandman.cbz"_s}},
    {"Maus",
     {},
     {},
     {},
     {u"https://example.org/maus"_s, u"https://example.org/maus2"_s},
     {u"/books/maus.pdf"_s}},
};

class PreviousNextTest : public testing::Test
{
protected:
    PreviousNextTest()
        : registry(support.path())
        , sheet(&mainWindow, store.main(), store.stack, alerts, host(), {},
                [this](int code) { endCode = code; })
    {
        for (const Sample& sample : kSamples)
            comics.append(comicOf(sample));
        store.main().save();
        store.stack.clear();
        mainWindow.show();
    }

    CBEditItemWindow::Host host()
    {
        CBEditItemWindow::Host made;
        made.metadata = &registry;
        made.saveDocument = [this] {
            ++saves;
            store.main().save();
        };
        made.followSelection = [this](const CBEditItemWindow::Items& items) {
            followed.append(items);
        };
        return made;
    }

    CBComic* comicOf(const Sample& sample)
    {
        CBComic* comic = store.comic(QString::fromLatin1(sample.title));
        comic->setValueForKey(u"Plot", Value(u"Plot of "_s + comic->Title()));
        qint64 rank = 0;
        for (const QString& name : sample.credits) {
            model::Object* person = model::CBItem::objectWithEntityNameAndProperty(
                u"CreditPerson"_s, u"DisplayName"_s, Value(name), store.main());
            comic->addCredit(person, 2)->setValueForKey(u"Rank", Value(rank++));
        }
        for (const QString& name : sample.characters) {
            comic->addCharacter(model::CBItem::objectWithEntityNameAndProperty(
                u"CharacterPerson"_s, u"DisplayName"_s, Value(name), store.main()));
        }
        rank = 1;
        for (const QString& title : sample.stories) {
            auto* story = dynamic_cast<model::CBComicStory*>(
                model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
            story->setValueForKey(u"Title", Value(title));
            story->setValueForKey(u"Rank", Value(rank++));
            story->setValueForKey(u"Comic", Value(comic));
        }
        for (const bool web : {true, false}) {
            for (const QString& url : web ? sample.webLinks : sample.fileLinks) {
                model::CBItem* link = model::CBItem::newObjectWithEntityName(
                    web ? u"OnlineLink"_s : u"LocalLink"_s, store.main());
                link->setValueForKey(u"URL", Value(url));
                link->setValueForKey(u"Description", Value(u"Link"_s));
                link->setValueForKey(u"TypeID", Value(qint64(web ? 4 : 1)));
                model::RankedLists::append(*comic, web ? u"OnlineLinks" : u"LocalLinks", *link);
            }
        }
        return comic;
    }

    // Opens the sheet as the document does: every comic listed, `edited` selected.
    CBComicEditWindow* open(const QList<CBComic*>& edited)
    {
        const std::vector<model::CBCollectible*> listed(comics.begin(), comics.end());
        const std::vector<model::CBCollectible*> selected(edited.begin(), edited.end());
        sheet.open(listed, selected);
        CBComicEditWindow* window = sheet.window();
        if (window)
            QApplication::setActiveWindow(window);
        return window;
    }

    static QStringList column(const QTableWidget* table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts.append(table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }

    static QStringList names(const CBPersonListEditor* list, int column)
    {
        QStringList texts;
        const PersonTableModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, column).data().toString());
        return texts;
    }

    static ShownComic shown(const CBComicEditWindow& window)
    {
        return {window.titleField()->text(),
                qobject_cast<CBClearableTextView*>(window.control(u"Plot"_s))->toPlainText(),
                names(window.credits(), 3),
                names(window.characters(), 2),
                column(window.storiesTable(), 1),
                column(window.linkTable(true), 1),
                column(window.linkTable(false), 1)};
    }

    static void expectShows(const CBComicEditWindow& window, const Sample& sample)
    {
        SCOPED_TRACE(sample.title);
        const ShownComic now = shown(window);
        const QString title = QString::fromLatin1(sample.title);
        EXPECT_EQ(now.title, title);
        EXPECT_EQ(window.windowTitle(), u"Editing Comic: "_s + title);
        EXPECT_EQ(now.plot, u"Plot of "_s + title);
        EXPECT_EQ(now.credits.join(u"; "), sample.credits.join(u"; "));
        EXPECT_EQ(now.characters.join(u"; "), sample.characters.join(u"; "));
        EXPECT_EQ(now.stories.join(u"; "), sample.stories.join(u"; "));
        EXPECT_EQ(now.webLinks.join(u"; "), sample.webLinks.join(u"; "));
        EXPECT_EQ(now.fileLinks.join(u"; "), sample.fileLinks.join(u"; "));
    }

    void addCharacter(CBComicEditWindow& window, const char* name)
    {
        window.tabView()->setCurrentWidget(window.findChild<QWidget*>(u"tabCredits"_s));
        CBLazyComboBox* box = window.characters()->box();
        box->setFocus();
        QTest::keyClicks(box->lineEdit(), name);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }

    static QStringList characterNames(const CBComic& comic)
    {
        QStringList result;
        for (model::Reflectable* link : comic.valueForKey(u"Characters").toObjects()) {
            const Value person = link->valueForKey(u"CharacterPerson");
            result.append(person.toObject()
                              ? person.toObject()->valueForKey(u"DisplayName").toString()
                              : QString());
        }
        result.sort();
        return result;
    }

    QTemporaryDir support;
    test::FolderRegistry registry;
    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    QMainWindow mainWindow;
    QList<CBComic*> comics;
    int saves = 0;
    QList<CBEditItemWindow::Items> followed;
    std::optional<int> endCode;
    CBComicEditSheet sheet;
};

TEST_F(PreviousNextTest, EachStepShowsOnlyTheComicReachedInEveryTab)
{
    CBComicEditWindow* window = open({comics[0]});
    ASSERT_NE(window, nullptr);
    struct Step {
        int step;      // 0: as opened
        int shown;     // the sample the window then shows
        bool previous; // Previous enabled
        bool next;     // Next enabled
    };
    const Step steps[] = {{0, 0, false, true},
                          {+1, 1, true, true},
                          {+1, 2, true, false},
                          {-1, 1, true, true},
                          {-1, 0, false, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        if (step.step > 0)
            QTest::mouseClick(window->nextButton(), Qt::LeftButton);
        else if (step.step < 0)
            QTest::mouseClick(window->previousButton(), Qt::LeftButton);
        ASSERT_EQ(sheet.window(), window) << "the same window goes on";
        EXPECT_EQ(window->selectedCollectibles(), CBEditItemWindow::Items{comics[step.shown]});
        expectShows(*window, kSamples[step.shown]);
        EXPECT_EQ(window->previousButton()->isEnabled(), step.previous);
        EXPECT_EQ(window->nextButton()->isEnabled(), step.next);
        if (step.step != 0) {
            QPushButton* pressed = step.step > 0 ? window->nextButton() : window->previousButton();
            EXPECT_TRUE(pressed->isEnabled() ? pressed->hasFocus()
                                             : window->titleField()->hasFocus())
                << "Return after a step must not reach Cancel";
        }
    }
    EXPECT_EQ(saves, 4) << "every step saves the document";
    EXPECT_EQ(followed.size(), 4) << "the main list follows every step";
    EXPECT_EQ(followed.last(), CBEditItemWindow::Items{comics[0]});
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(endCode, 1);
}

TEST_F(PreviousNextTest, WhatIsTypedBeforeNextIsStoredOnThatComicOnly)
{
    CBComicEditWindow* window = open({comics[0]});
    ASSERT_NE(window, nullptr);
    auto* plot = qobject_cast<CBClearableTextView*>(window->control(u"Plot"_s));
    plot->setPlainText(u"A new plot"_s);
    addCharacter(*window, "Nite Owl");
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);

    EXPECT_FALSE(store.main().hasChanges()) << "Next saved the document";
    EXPECT_EQ(comics[0]->valueForKey(u"Plot").toString(), u"A new plot"_s);
    EXPECT_EQ(characterNames(*comics[0]), (QStringList{u"Nite Owl"_s, u"Rorschach"_s}));
    EXPECT_EQ(comics[1]->valueForKey(u"Plot").toString(), u"Plot of Sandman"_s);
    EXPECT_EQ(characterNames(*comics[1]), (QStringList{u"Death"_s, u"Dream"_s}));
    expectShows(*window, kSamples[1]);

    // The lists now belong to the second comic: a character typed goes there, not to the first.
    addCharacter(*window, "Morpheus");
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(characterNames(*comics[1]), (QStringList{u"Death"_s, u"Dream"_s, u"Morpheus"_s}));
    EXPECT_EQ(characterNames(*comics[0]), (QStringList{u"Nite Owl"_s, u"Rorschach"_s}));
}

TEST_F(PreviousNextTest, CancelAfterNextKeepsTheSavedComicAndRevertsTheOneShown)
{
    CBComicEditWindow* window = open({comics[0]});
    ASSERT_NE(window, nullptr);
    window->titleField()->setText(u"Watchmen, Absolute"_s);
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);
    window->titleField()->setText(u"Sandman, renamed"_s);
    addCharacter(*window, "Morpheus");
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);

    EXPECT_EQ(endCode, 0);
    EXPECT_EQ(comics[0]->Title(), u"Watchmen, Absolute"_s) << "saved by Next, kept by Cancel";
    EXPECT_EQ(comics[1]->Title(), u"Sandman"_s);
    EXPECT_EQ(characterNames(*comics[1]), (QStringList{u"Death"_s, u"Dream"_s}));
}

TEST_F(PreviousNextTest, SeveralComicsOrAComicNotListedHaveNoNeighbours)
{
    struct Case {
        const char* name;
        QList<int> edited; // indexes into the fixture's comics; -1 a comic not listed
    };
    const Case cases[] = {
        {"multiple edit", {0, 1}}, {"all three", {0, 1, 2}}, {"not listed", {-1}}};
    for (const Case& edit : cases) {
        SCOPED_TRACE(edit.name);
        QList<CBComic*> edited;
        for (int index : edit.edited)
            edited.append(index < 0 ? store.comic(u"Elsewhere"_s) : comics[index]);
        const std::vector<model::CBCollectible*> listed(comics.begin(), comics.end());
        sheet.open(listed, std::vector<model::CBCollectible*>(edited.begin(), edited.end()));
        CBComicEditWindow* window = sheet.window();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->nextButton()->isEnabled());
        EXPECT_FALSE(window->previousButton()->isEnabled());
        window->editNextItem();
        EXPECT_EQ(window->selectedCollectibles().size(), edit.edited.size());
        EXPECT_EQ(saves, 0);
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    }
}

} // namespace
} // namespace cv
