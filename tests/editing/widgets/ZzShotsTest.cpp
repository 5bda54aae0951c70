// Not committed: opens windows under Xvfb and takes screenshots of the whole screen.
#include "editing/EditStoreFixture.h"
#include "editing/FieldWindowsFixture.h"
#include "editing/QuickFillEditor.h"
#include "editing/widgets/CBCalendarPopupController.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBEditItemWindow.h"
#include "editing/widgets/CBQuickFillWindowController.h"
#include "support/ui/ScriptedAlerts.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace cv
{
namespace
{
using namespace Qt::StringLiterals;

// Runs the event loop for at least a second, 20 rounds of 50 ms, so that the windows just shown
// are laid out and painted before the grab. ImageMagick's import then captures the root window,
// not one widget, which is why the tests move their windows to fixed places on the screen.
void shot(const QString& name)
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s, u"/work/shots/"_s + name + u".png"_s});
}

TEST(Shots, EditWindowMultiple)
{
    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    auto* a = store.comic(u"Amazing Spider-Man"_s);
    auto* b = store.comic(u"Amazing Spider-Man"_s);
    auto* c = store.comic(u"Spectacular Spider-Man"_s);
    for (auto* x : {a, b, c})
        x->setValueForKey(u"Quantity", model::Value(1));
    // Quantity is equal on all three comics, while SubTitle and ReadIt are set on the first one
    // alone, so the window has both shared and differing values to show.
    a->setValueForKey(u"SubTitle", model::Value(u"Kraven's Last Hunt"_s));
    a->setValueForKey(u"ReadIt", model::Value(1));
    store.main().save();
    CBEditItemWindow window({a, b, c}, store.stack, alerts, {});
    window.addField({u"SubTitle"_s, FieldControl::TextField, LoadRule::Show, SaveRule::Text}, u"Subtitle:"_s);
    window.addField({u"seriesString"_s, FieldControl::ComboBox, LoadRule::Show, SaveRule::Text}, u"Series:"_s);
    window.addField({u"Quantity"_s, FieldControl::IntField, LoadRule::Local, SaveRule::Int}, u"Quantity:"_s);
    window.addField({u"CoverPrice"_s, FieldControl::DecimalField, LoadRule::Local, SaveRule::Price}, u"Cover Price:"_s);
    window.addField({u"CollectionStatus"_s, FieldControl::StatusChoice, LoadRule::Local, SaveRule::Status, -1}, u"Status:"_s);
    window.addField({u"ReadIt"_s, FieldControl::CheckBox, LoadRule::Box, SaveRule::Box}, u"Read:"_s);
    window.addField({u"Notes"_s, FieldControl::TextView, LoadRule::View, SaveRule::View}, u"Notes:"_s);
    window.prepareItemForBeginEdit();
    window.resize(640, 560);
    window.move(100, 80);
    window.show();
    auto* subtitle = qobject_cast<QLineEdit*>(window.control(u"SubTitle"_s));
    subtitle->setFocus();
    // The key goes to the field before the shot, so the picture shows the subtitle after the
    // user's Delete and not as it was loaded.
    QTest::keyClick(subtitle, Qt::Key_Delete);
    shot(u"editwin-multiple"_s);
    window.cancelWindow();
}

TEST(Shots, QuickFill)
{
    test::FieldWindowsFixture fixture;
    // The first callback supplies two fixed names, and the second takes a string and does nothing
    // with it.
    QuickFillEditor editor(*fixture.defaults, [] { return QStringList{u"Corner Shop"_s, u"Comic Corner"_s}; }, [](const QString&) {});
    CBQuickFillWindowController sheet(editor);
    sheet.move(100, 80);
    sheet.show();
    shot(u"editwin-quickfill"_s);
}

TEST(Shots, Calendar)
{
    QWidget host;
    host.resize(400, 200);
    host.move(100, 80);
    auto* field = new QLineEdit(&host);
    field->setText(u"2024-03-05"_s);
    field->move(20, 20);
    host.show();
    // Declared after the host, so it is destroyed first and never outlives the widget it was
    // given.
    CBCalendarPopupController popup(&host);
    popup.setClearHidden(false);
    popup.setDate(QDate(2024, 3, 5));
    // The field starts at (100 + 20, 80 + 20) = (120, 100) on the screen, leaving out any window
    // frame, so this point lies 30 pixels below its top left corner.
    popup.move(120, 130);
    popup.show();
    shot(u"editwin-calendar"_s);
}

} // namespace
} // namespace cv
