/*
 * Checks the save panel by driving the real file dialog from a queued step. chooseSavePath()
 * returns only after the dialog closes, so the step is queued first and runs inside the dialog's
 * own event loop.
 */
#include "document/widgets/FileDialogSavePanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace cv::document
{
namespace
{

// Runs `step` on the save panel once it shows.
void whenPanelShows(const std::function<void(QFileDialog*)>& step)
{
    QTimer::singleShot(0, [step] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return step(dialog);
    });
}

TEST(FileDialogSavePanel, AnswersThePathWithTheDatabaseSuffixOrNothing)
{
    QTemporaryDir dir;
    FileDialogSavePanel panel;
    whenPanelShows([](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save As"));
        EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), QStringLiteral("Collection.vdxp"));
        // The name is given without a suffix, so the expected Copy.vdxp shows that the panel adds
        // it.
        dialog->selectFile(QStringLiteral("Copy"));
        // accept() is protected in QFileDialog, so it is invoked by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(panel.chooseSavePath(QStringLiteral("Save As"), dir.path(),
                                   QStringLiteral("Collection.vdxp"), QStringLiteral("vdxp")),
              dir.filePath(QStringLiteral("Copy.vdxp")));

    // Rejecting the dialog gives an empty path, not the suggested name.
    whenPanelShows([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(panel
                    .chooseSavePath(QStringLiteral("New Comic Database"), dir.path(),
                                    QStringLiteral("Untitled"), QStringLiteral("vdxp"))
                    .isEmpty());
}

} // namespace
} // namespace cv::document
