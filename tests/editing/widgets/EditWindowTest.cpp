// The edit window through its real widgets over a real store: one edit is one undo group, OK
// writes what the fields hold (a half-typed one too), Cancel takes everything back, multiple edit
// shows its hints and "[var]" and keeps what the user left alone.

#include "editing/EditStoreFixture.h"
#include "editing/FieldWindowsFixture.h"

#include "editing/EditTexts.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBEditItemWindow.h"
#include "editing/widgets/CBLinkPanel.h"
#include "support/ui/ScriptedAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::CBComic;
using model::Value;

// Builds comics in a fixture store, opens the edit window over them, drives it with simulated keys
// and clicks, and then reads back the comics, the undo stack and the window's result. The store,
// its undo stack and the scripted alerts belong to the fixture and are handed to each window that
// open() makes. A host struct of callbacks links the window to its surroundings: a test fills in
// those it needs before calling open(), which adds a saving callback if there is none. Windows are
// locals of the test bodies, so they are gone before the fixture they refer to.
class EditWindowTest : public testing::Test
{
protected:
    std::unique_ptr<CBEditItemWindow> open(const QList<CBComic*>& comics,
                                           CBEditItemWindow::Host host = {})
    {
        // The default callback counts the call and then really saves the store. A test that brings
        // its own saveDocument keeps it, and `saves` then stays at 0.
        if (!host.saveDocument)
            host.saveDocument = [this] {
                ++saves;
                store.main().save();
            };
        CBEditItemWindow::Items items(comics.begin(), comics.end());
        auto window = std::make_unique<CBEditItemWindow>(items, store.stack, alerts, host);
        // The four fields each pair a control with a load rule and a save rule: free text, a combo
        // box, a whole number and a check box. They are added before the edit begins.
        window->addField({u"SubTitle"_s, FieldControl::TextField, LoadRule::Show, SaveRule::Text},
                         u"Subtitle:"_s);
        window->addField(
            {u"seriesString"_s, FieldControl::ComboBox, LoadRule::Show, SaveRule::Text},
            u"Series:"_s);
        window->addField({u"Quantity"_s, FieldControl::IntField, LoadRule::Local, SaveRule::Int},
                         u"Quantity:"_s);
        window->addField({u"ReadIt"_s, FieldControl::CheckBox, LoadRule::Box, SaveRule::Box},
                         u"Read:"_s);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
        // function that returns the window.
        EXPECT_TRUE(window->prepareItemForBeginEdit());
        window->show();
        // Qt gives keyboard focus only inside the active window, and the tests rely on setFocus()
        // and on focus leaving a field.
        QApplication::setActiveWindow(window.get());
        return window;
    }

    // Answers null when the control of `key` is not a QLineEdit, so it suits the text and number
    // fields but not the combo box or the check box.
    QLineEdit* line(CBEditItemWindow& window, const QString& key)
    {
        return qobject_cast<QLineEdit*>(window.control(key));
    }

    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    int saves = 0;
};

TEST_F(EditWindowTest, AHalfTypedFieldIsCommittedByOkInOneUndoGroup)
{
    CBComic* comic = store.comic(u"Spider-Man"_s);
    QTemporaryDir support;
    // The registry works in the temporary folder and the host keeps a pointer to it, so folder,
    // registry and window are declared in that order and destroyed in reverse.
    test::FolderRegistry registry(support.path());
    CBEditItemWindow::Host host;
    host.metadata = &registry;
    auto window = open({comic}, host);
    EXPECT_EQ(window->windowTitle(), u"Editing Comic: Spider-Man"_s);
    for (QLabel* hint : window->hintLines())
        EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(window->prepareItemForBeginEdit()) << "a second begin is refused";

    QLineEdit* subtitle = line(*window, u"SubTitle"_s);
    subtitle->setFocus();
    QTest::keyClicks(subtitle, "Rising");
    auto* series = qobject_cast<CBClearableComboBox*>(window->control(u"seriesString"_s));
    // Moving the focus here ends the subtitle's edit in the ordinary way. The series keeps the
    // focus until OK, so the two fields test both ways of committing.
    series->lineEdit()->setFocus();
    QTest::keyClicks(series->lineEdit(), "Amazing"); // still being typed when OK is pressed
    QTest::mouseClick(window->okButton(), Qt::LeftButton);

    EXPECT_EQ(window->result(), CBWindowController::kCommitted);
    EXPECT_EQ(comic->valueForKey(u"SubTitle").toString(), u"Rising"_s);
    EXPECT_EQ(comic->valueForKey(u"seriesString").toString(), u"Amazing"_s);
    // The line above reads the comic's own text; this key path goes through the Series object to
    // its DisplayName. Both must agree after OK.
    EXPECT_EQ(comic->valueForKeyPath(u"Series.DisplayName").toString(), u"Amazing"_s)
        << "the typed series became a pick-list value";
    EXPECT_EQ(saves, 1);
    // Two fields were changed, so one step per field would give 2 here.
    EXPECT_EQ(store.stack.count(), 1) << "the whole edit is one undo step";
    store.stack.undo();
    // The comic had no subtitle before the edit, so undo must bring back the missing value and not
    // an empty text.
    EXPECT_TRUE(comic->valueForKey(u"SubTitle").isNil());
}

TEST_F(EditWindowTest, MultipleEditShowsHintsAndVarAndKeepsWhatIsLeftAlone)
{
    CBComic* a = store.comic(u"A"_s);
    CBComic* b = store.comic(u"B"_s);
    CBComic* c = store.comic(u"C"_s);
    // The three comics are set up to differ in subtitle (one, two, none), to agree in quantity (3)
    // and to differ in the read mark (set in the first alone).
    a->setValueForKey(u"SubTitle", Value(u"one"_s));
    b->setValueForKey(u"SubTitle", Value(u"two"_s));
    for (CBComic* comic : {a, b, c})
        comic->setValueForKey(u"Quantity", Value(3));
    a->setValueForKey(u"ReadIt", Value(1));
    // Saving and clearing the stack keeps this preparation out of the edit that follows.
    store.main().save();
    store.stack.clear();

    auto window = open({a, b, c});
    EXPECT_EQ(window->windowTitle(), EditTexts::editingMultipleItems());
    ASSERT_EQ(window->hintLines().size(), 3);
    for (QLabel* hint : window->hintLines())
        EXPECT_TRUE(hint->isVisible());
    // "[var]" is a placeholder while the text stays empty, so the field can show that the values
    // differ without holding anything that OK could write.
    EXPECT_EQ(window->titleField()->placeholderText(), u"[var]"_s);
    EXPECT_EQ(window->titleField()->text(), u""_s);
    EXPECT_EQ(line(*window, u"SubTitle"_s)->placeholderText(), u"[var]"_s);
    // All three comics hold 3, so the common value is shown, again as a placeholder.
    EXPECT_EQ(line(*window, u"Quantity"_s)->placeholderText(), u"3"_s);
    EXPECT_EQ(qobject_cast<QCheckBox*>(window->control(u"ReadIt"_s))->checkState(),
              Qt::PartiallyChecked);
    EXPECT_FALSE(window->previousButton()->isVisible());

    // Delete in the empty subtitle clears it in every item; the rest is left alone.
    QLineEdit* subtitle = line(*window, u"SubTitle"_s);
    subtitle->setFocus();
    // Delete in an empty line edit changes no text, so the field has to notice the key itself to
    // tell "clear this" from "left alone".
    QTest::keyClick(subtitle, Qt::Key_Delete);
    // Clearing one field leaves the others in their multiple-values state; this is why the titles
    // A and B survive OK.
    EXPECT_TRUE(window->titleField()->isEditingMultipleValues());
    QTest::mouseClick(window->okButton(), Qt::LeftButton);

    for (CBComic* comic : {a, b, c}) {
        EXPECT_EQ(comic->valueForKey(u"SubTitle").toString(), u""_s);
        EXPECT_EQ(comic->valueForKey(u"Quantity").toInt(), 3);
    }
    EXPECT_EQ(a->Title(), u"A"_s);
    EXPECT_EQ(b->Title(), u"B"_s);
    // The half-checked box was not touched, so OK writes neither state: the first comic keeps 1
    // and the second still reads as 0.
    EXPECT_EQ(a->valueForKey(u"ReadIt").toInt(), 1);
    EXPECT_EQ(b->valueForKey(u"ReadIt").toInt(), 0);
}

TEST_F(EditWindowTest, CancelAsksWhenSomethingChangedAndNoKeepsEditing)
{
    CBComic* comic = store.comic(u"Spider-Man"_s);
    auto window = open({comic});
    window->setConfirmOnCancel(true);

    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(alerts.asked().isEmpty()) << "nothing changed: no question";
    EXPECT_EQ(window->result(), CBWindowController::kCancelled);

    // A second window on the same comic, this time with a change. The first one asked nothing, so
    // the single question counted below belongs to this one.
    auto again = open({comic});
    again->setConfirmOnCancel(true);
    QLineEdit* subtitle = line(*again, u"SubTitle"_s);
    subtitle->setFocus();
    QTest::keyClicks(subtitle, "Rising");
    // The answer is put in place first, because the question is asked and answered while the click
    // is being handled.
    alerts.answerNext(EditSession::kConfirmNoButton);
    QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked().first().message, EditTexts::cancelQuestion());
    EXPECT_TRUE(again->isVisible()) << "No keeps the window open";
    EXPECT_EQ(subtitle->text(), u"Rising"_s);

    alerts.answerNext(EditSession::kConfirmYesButton);
    // "Rising" is still in the field after No, so closing asks again and takes the second scripted
    // answer.
    again->close(); // the close button is a Cancel too
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(again->result(), CBWindowController::kCancelled);
    EXPECT_TRUE(comic->valueForKey(u"SubTitle").isNil());
    // The index is the position in the undo stack, so 0 means no step is in effect, even if an
    // undone one were still listed for redo.
    EXPECT_EQ(store.stack.index(), 0) << "nothing of the edit is left to undo";
}

TEST_F(EditWindowTest, CancelAfterAManualAddRemovesTheNewItem)
{
    CBComic* comic = store.comic(QString());
    int removed = 0;
    CBEditItemWindow::Host host;
    host.removeAddedItem = [&] { ++removed; };
    auto window = open({comic}, host);
    // Checked before setAddedManually(), so this title does not depend on that flag; the comic was
    // made with an empty title.
    EXPECT_EQ(window->windowTitle(), u"Add Comic"_s);
    // With the flag set, Cancel calls the host's removeAddedItem, which here merely counts.
    window->setAddedManually(true);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(window->result(), CBWindowController::kCancelled);
}

TEST_F(EditWindowTest, NextSavesAndLoadsTheNeighbour)
{
    CBComic* first = store.comic(u"First"_s);
    CBComic* second = store.comic(u"Second"_s);
    CBEditItemWindow::Host host;
    // A step of 1 means the next item. Any other step is refused, which leaves the Previous button
    // disabled.
    host.canSelectNeighbour = [&](int step) { return step == 1; };
    host.selectNeighbour = [&](int step) -> std::optional<CBEditItemWindow::Items> {
        if (step != 1)
            return std::nullopt;
        return CBEditItemWindow::Items{second};
    };
    auto window = open({first}, host);
    EXPECT_FALSE(window->previousButton()->isEnabled());
    ASSERT_TRUE(window->nextButton()->isEnabled());
    QLineEdit* subtitle = line(*window, u"SubTitle"_s);
    subtitle->setFocus();
    QTest::keyClicks(subtitle, "one");
    // Next commits the first comic and loads the second into the same controls, so `subtitle` can
    // still be read afterwards.
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);

    EXPECT_EQ(first->valueForKey(u"SubTitle").toString(), u"one"_s);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(window->windowTitle(), u"Editing Comic: Second"_s);
    EXPECT_EQ(window->titleField()->text(), u"Second"_s);
    EXPECT_EQ(subtitle->text(), u""_s);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(first->valueForKey(u"SubTitle").toString(), u"one"_s)
        << "Cancel takes back only the second item's edit";
}

TEST(LinkPanelTest, OkNeedsBothTextsAndTheClipboardFillsTheAddress)
{
    CBLinkPanel panel(CBLinkPanel::Kind::Online, {u"Web"_s, u"Review"_s});
    panel.show();
    EXPECT_FALSE(panel.okButton()->isEnabled());
    auto* data = new QMimeData;
    data->setUrls({QUrl(u"https://example.org/a b"_s)});
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    panel.setLinkUrlFromClipboard();
    // The space in the address arrives encoded as %20.
    EXPECT_EQ(panel.urlField()->text(), u"https://example.org/a%20b"_s);
    EXPECT_FALSE(panel.okButton()->isEnabled());
    QTest::keyClicks(panel.descriptionField(), "Home");
    EXPECT_TRUE(panel.okButton()->isEnabled());

    CBLinkPanel local(CBLinkPanel::Kind::Local, {u"File"_s});
    QObject::connect(&local, &CBLinkPanel::browseRequested, &local,
                     [&] { local.urlField()->setText(u"/tmp/a+b.pdf"_s); });
    // runOn() does not return until the panel is closed, so the closing click is queued
    // beforehand. It sets just the description: the address must already have come from the browse
    // handler, or OK would still be disabled.
    QTimer::singleShot(0, &local, [&] {
        local.descriptionField()->setText(u"Scan"_s);
        QTest::mouseClick(local.okButton(), Qt::LeftButton);
    });
    EXPECT_EQ(local.runOn(nullptr, true), CBWindowController::kCommitted);
    // A local path is kept as it is, plus sign included.
    EXPECT_EQ(local.link().url, u"/tmp/a+b.pdf"_s);
}

} // namespace
} // namespace cv
