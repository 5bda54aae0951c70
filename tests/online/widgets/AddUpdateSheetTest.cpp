// The add and update settings sheet through its real widgets, offscreen: the two layouts, the
// controls writing the settings, and OK versus Cancel before an update.

#include "document/UserDefaults.h"
#include "online/AddUpdateSettings.h"
#include "online/widgets/CBAddUpdateWindowController.h"
#include "support/ui/RecordingUrlOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Clicks the box itself: a check box may be laid out wider than its indicator and label.
void clickCheckBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

class AddUpdateSheetTest : public ::testing::Test
{
protected:
    AddUpdateSheetTest()
        : settings(defaults)
    {
        mainWindow.resize(900, 700);
        mainWindow.show();
    }

    // Opens the sheet on the main window as the update flow does; the answer is whether the
    // pending update ran once the user pressed `buttonName`.
    bool updateRunsAfter(const char* buttonName, int* endCode)
    {
        bool updateRan = false;
        const auto connection = QObject::connect(&settings, &AddUpdateSettings::proceedWithUpdate,
                                                 [&] { updateRan = true; });
        auto* sheet = new CBAddUpdateWindowController(settings, opener, {});
        sheet->setUpdateOnlyLayout(true);
        QPointer<CBAddUpdateWindowController> alive(sheet);
        QSignalSpy ended(sheet, &CBWindowController::sheetEnded);
        sheet->beginSheet(&mainWindow, [endCode](int code) { *endCode = code; });
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Update Automatically Settings"));
        EXPECT_FALSE(child<QGroupBox>(*sheet, QStringLiteral("addAutoBox"))->isVisible());
        EXPECT_TRUE(child<QGroupBox>(*sheet, QStringLiteral("updateAutoBox"))->isVisible());
        QTest::mouseClick(child<QPushButton>(*sheet, QString::fromLatin1(buttonName)),
                          Qt::LeftButton);
        EXPECT_EQ(ended.count(), 1);
        // The sheet lets itself go once it has ended.
        EXPECT_TRUE(alive.isNull() || QTest::qWaitFor([&] { return alive.isNull(); }));
        QObject::disconnect(connection);
        return updateRan;
    }

    document::UserDefaults defaults{{}};
    AddUpdateSettings settings;
    RecordingUrlOpener opener;
    QWidget mainWindow;
};

TEST_F(AddUpdateSheetTest, CancelLeavesThePendingUpdateUnrunAndOkRunsIt)
{
    int code = -1;
    EXPECT_FALSE(updateRunsAfter("cancelButton", &code));
    EXPECT_EQ(code, CBWindowController::kCancelled);
    EXPECT_TRUE(updateRunsAfter("okButton", &code));
    EXPECT_EQ(code, CBWindowController::kCommitted);
}

TEST_F(AddUpdateSheetTest, ControlsWriteTheSettingsAtOnce)
{
    defaults.setValue(QStringLiteral("kSearchPreferencesUpdateCreators"), 9);
    defaults.setValue(QStringLiteral("kSearchPreferencesDownloadBackCover"), 2);
    CBAddUpdateWindowController sheet(settings, opener, QStringLiteral("http://maker.example.org"));
    sheet.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Add and Update Settings"));
    auto* addBox = child<QGroupBox>(sheet, QStringLiteral("addAutoBox"));
    EXPECT_TRUE(addBox->isVisible());
    const int fullWidth = sheet.width();

    // A stored 9 overwrites, and shows so.
    auto* creators = child<QComboBox>(sheet, QStringLiteral("kSearchPreferencesUpdateCreators"));
    EXPECT_EQ(creators->currentText(), QStringLiteral("Replace existing"));
    auto* backCover =
        child<QComboBox>(sheet, QStringLiteral("kSearchPreferencesDownloadBackCover"));
    EXPECT_EQ(backCover->currentText(), QStringLiteral("Only wraparound covers"));

    clickCheckBox(child<QCheckBox>(sheet, QStringLiteral("kSearchPreferencesDownloadPlot")));
    EXPECT_EQ(defaults.userValue(QStringLiteral("kSearchPreferencesDownloadPlot")), QVariant(1));

    auto* plotUpdate = child<QComboBox>(sheet, QStringLiteral("kSearchPreferencesUpdatePlot"));
    plotUpdate->setFocus();
    QTest::keyClick(plotUpdate, Qt::Key_Down);
    EXPECT_EQ(defaults.userValue(QStringLiteral("kSearchPreferencesUpdatePlot")), QVariant(1));
    EXPECT_EQ(plotUpdate->currentText(), QStringLiteral("When empty"));

    EXPECT_FALSE(settings.isUpdateCastCrewImagesEnabled());
    clickCheckBox(child<QCheckBox>(sheet, QStringLiteral("kSearchPreferencesUpdateCrew")));
    EXPECT_TRUE(settings.isUpdateCastCrewImagesEnabled());

    QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("helpButton")), Qt::LeftButton);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().first().toString(),
              QStringLiteral("http://maker.example.org/comic/manual/add-update-auto.html"));

    // Reopened, the sheet shows what was changed behind its back.
    sheet.hide();
    defaults.setValue(QStringLiteral("kSearchPreferencesDownloadPlot"), 0);
    defaults.setValue(QStringLiteral("kSearchPreferencesUpdatePlot"), 2);
    defaults.setValue(QStringLiteral("kSearchPreferencesUpdateCrew"), false);
    sheet.show();
    EXPECT_FALSE(
        child<QCheckBox>(sheet, QStringLiteral("kSearchPreferencesDownloadPlot"))->isChecked());
    EXPECT_EQ(plotUpdate->currentText(), QStringLiteral("Always"));
    EXPECT_FALSE(settings.isUpdateCastCrewImagesEnabled());
    EXPECT_EQ(defaults.userValue(QStringLiteral("kSearchPreferencesDownloadPlot")), QVariant(0));

    // The update-only layout hides the add box and narrows the window to the update box.
    sheet.setUpdateOnlyLayout(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(addBox->isVisible());
    EXPECT_LT(sheet.width(), fullWidth);
    EXPECT_TRUE(child<QLabel>(sheet, QStringLiteral("checkBoxMsg"))
                    ->text()
                    .contains(QStringLiteral("update")));
}

} // namespace
} // namespace cv::test
