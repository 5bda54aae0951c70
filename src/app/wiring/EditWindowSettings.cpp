/*
 * Gathers the comic edit window's settings from the user defaults and makes the edit sheets that
 * use them. Most values are copied once, when the settings are built; the callbacks keep
 * references to the defaults and the opener and reach them later, while the window is in use. The
 * sheet wrapper asks its factory for a new sheet at an edit's start unless an edit is still
 * running.
 */
#include "app/wiring/EditWindowSettings.h"

#include "document/UserDefaults.h"
#include "foundation/UrlOpener.h"
#include "mainwindow/drop/CoverDrop.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CoverFiles.h"
#include "ui/CBTitleTextField.h"

namespace cv::app
{

namespace
{

QStringList textList(const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& value : values)
        texts.append(value.toString());
    return texts;
}

} // namespace

CBComicEditWindow::Settings comicEditSettings(document::UserDefaults& defaults,
                                              const QString& imageFolder, UrlOpener& opener)
{
    CBComicEditWindow::Settings settings;
    settings.read.ratingChangesRead =
        defaults.boolValue(QStringLiteral("kPreferencesRatingChangesReadSeenIt"));
    settings.read.readChangesDate =
        defaults.boolValue(QStringLiteral("kPreferencesReadItSeenItChangesDate"));
    settings.confirmOnCancel = defaults.boolValue(QStringLiteral("kPreferencesConfirmOnCancel"));
    settings.udfHeaderTitle = defaults.stringValue(QStringLiteral("kPreferencesUDFHeaderTitle"));
    settings.sortWords = textList(defaults.arrayValue(QString(model::kPreferencesTitleSort)));
    settings.capitalization.method =
        defaults.intValue(QStringLiteral("kPreferencesCapitalizationMethod"));
    settings.capitalization.exceptions =
        textList(defaults.arrayValue(QStringLiteral("kPreferencesCapitalizationExceptions")));
    const QString dropKey = QLatin1String(mainwindow::kPreferencesDroppingCoverImage);
    settings.dropSetting = defaults.intValue(dropKey);
    settings.saveImageIn = defaults.intValue(QString(model::kPreferencesSaveImageIn));
    settings.imageFolder = imageFolder;
    // The key is captured by value because the local dropKey is gone when the callback runs; the
    // defaults are captured by reference.
    settings.storeDropSetting = [&defaults, dropKey](int choice) {
        defaults.setValue(dropKey, choice);
    };
    settings.openUrl = [&opener](const QUrl& url) { opener.openUrl(url); };
    // As the add window's title field does it, with the settings of the keystroke.
    settings.capitaliseWhileTyping = [&defaults](const QString& text) {
        // Reads the capitalisation at each call, unlike settings.capitalization above, which stays
        // as it was when the settings were built.
        return CBTitleTextField::capitalizedWhileTyping(text,
                                                        CBTitleTextField::capitalization(defaults));
    };
    const QVariantList kept = defaults.arrayValue(QLatin1String(kEditWindowSizeKey));
    // Only a list of exactly two entries counts as a size: 900 and 640 give 900 wide by 640 high,
    // while an empty list leaves windowSize at its initial value.
    if (kept.size() == 2)
        settings.windowSize = QSize(kept.at(0).toInt(), kept.at(1).toInt());
    settings.storeWindowSize = [&defaults](QSize size) {
        defaults.setValue(QLatin1String(kEditWindowSizeKey),
                          QVariantList{size.width(), size.height()});
    };
    return settings;
}

SettingsReadingEditSheet::SettingsReadingEditSheet(MakeSheet make)
    : m_make(std::move(make))
{
}

// Assigning the new sheet destroys the one from the previous edit, so a pointer obtained from
// sheet() must not be kept across calls.
void SettingsReadingEditSheet::open(const std::vector<model::CBCollectible*>& items,
                                    const std::vector<model::CBCollectible*>& selected)
{
    // A running edit keeps its sheet, which refuses a second window.
    if (!m_sheet || !m_sheet->window())
        m_sheet = m_make();
    m_sheet->open(items, selected);
}

// Reaches only the sheet that exists now: before the first open() the call has no effect, and a
// sheet made later does not receive the value.
void SettingsReadingEditSheet::setIsAddedManually(bool added)
{
    if (m_sheet)
        m_sheet->setIsAddedManually(added);
}

} // namespace cv::app
