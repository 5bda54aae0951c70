/*
 * Checks how publisher and language names map to icon file names, and that a publisher lookup
 * leaves a line in the debug log. An unmatched publisher gets generic icons, while an unmatched
 * language gets an empty name. The log test switches shared debugger state on and must switch it
 * off again and delete the file.
 */
#include "foundation/PickListIcons.h"

#include "foundation/CBDebugger.h"

#include <QFile>

#include <gtest/gtest.h>

namespace icons = cv::PickListIcons;

TEST(PickListIcons, PublisherLogos)
{
    // Letter case does not matter ("dc" matches), but part of a name may not be enough: "ADC",
    // "IDW" and "Horse Press" all fall back.
    const struct {
        const char* name;
        const char* small;
        const char* large;
    } cases[] = {
        {"Dark Horse Comics", "darkhorse16.jpg", "darkhorse24.jpg"},
        {"DC Comics", "dc16.jpg", "dc24.jpg"},
        {"dc", "dc16.jpg", "dc24.jpg"},
        {"Marvel", "marvel16.jpg", "marvel24.jpg"},
        {"IDW Publishing", "idw16.jpg", "idw24.jpg"},
        {"Oni Press", "oni16.jpg", "oni24.jpg"},
        {"GG Studio", "ggstudio16.jpg", "ggstudio24.jpg"},
        {"Top Shelf Productions", "topshelf16.jpg", "topshelf24.jpg"},
        {"BOOM! Studios", "boom16.jpg", "boom24.jpg"},
        {"Image Comics", "image16.jpg", "image24.jpg"},
        {"Archie Image", "archie16.jpg", "archie24.jpg"}, // earlier rows win
        {"Horse Press", "GenericFolderIcon-16x16.png", "unknown-15x15.png"},
        {"IDW", "GenericFolderIcon-16x16.png", "unknown-15x15.png"},
        {"ADC", "GenericFolderIcon-16x16.png", "unknown-15x15.png"},
        {"", "GenericFolderIcon-16x16.png", "unknown-15x15.png"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(icons::publisherIconFile(name, false), QLatin1String(c.small)) << c.name;
        EXPECT_EQ(icons::publisherIconFile(name, true), QLatin1String(c.large)) << c.name;
    }
}

TEST(PickListIcons, PublisherLookupIsLogged)
{
    cv::CBDebugger::enableDebugger(true);
    icons::publisherIconFile(QStringLiteral("Marvel"), false);
    const QString path = cv::CBDebugger::defaultFilePath();
    // Closed before the file is read back and removed; the path was fetched beforehand.
    cv::CBDebugger::closeSharedDebugger();
    cv::CBDebugger::enableDebugger(false);

    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("]: publisher Marvel\n"));
    log.close();
    QFile::remove(path);
}

TEST(PickListIcons, LanguageFlags)
{
    // Case matters here, unlike for publishers: "English" gives uk.jpg, "english" nothing.
    // "English (USA)" must not stop at the plain "English" match.
    const struct {
        const char* name;
        const char* image;
    } cases[] = {
        {"English (USA)", "usa.jpg"},
        {"English", "uk.jpg"},
        {"english", ""},
        {"Portugal", ""},
        {"Swiss German", "ger.jpg"},
        {"Great Britain", "uk.jpg"},
        {"Japan", "jap.jpg"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(icons::languageIconFile(QString::fromUtf8(c.name)), QLatin1String(c.image))
            << c.name;
    EXPECT_EQ(icons::languageIconFile(QString()), QString());
}
