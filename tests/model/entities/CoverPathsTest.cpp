/*
 * Runs the cover path helpers on plain texts and on real folders. Expanding a tilde, recognising a
 * bare name and percent-decoding need only the text, while containment and the lookup of a
 * recorded file depend on what is on disk, so those tests build a HomeFolder first. QString's ==
 * treats a null and an empty text as equal, so a test that must tell them apart also compares
 * isNull().
 */
#include "model/entities/CoverPaths.h"

#include "CoverTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace paths = cv::model::CoverPaths;
using cv::test::HomeFolder;

TEST(CoverPaths, TildeAndBareNames)
{
    EXPECT_EQ(paths::expandTilde(QStringLiteral("~/Covers/x.jpg")),
              QDir::homePath() + QStringLiteral("/Covers/x.jpg"));
    EXPECT_EQ(paths::expandTilde(QStringLiteral("~")), QDir::homePath());
    // A tilde counts only at the start and only when it stands alone or is followed by a slash.
    // Inside a path it is an ordinary folder name, and "~other" is not looked up as another user's
    // home.
    EXPECT_EQ(paths::expandTilde(QStringLiteral("/a/~/b")), QStringLiteral("/a/~/b"));
    EXPECT_EQ(paths::expandTilde(QStringLiteral("~other/b")), QStringLiteral("~other/b"));

    // A bare name has no slash and is neither empty nor one of the two dot entries, so joined to a
    // folder it names an entry directly in that folder. A leading dot alone does not rule a name
    // out.
    const struct {
        QString value;
        bool bare;
    } cases[] = {
        {QStringLiteral("12_f_x.jpg"), true}, {QStringLiteral(".hidden.jpg"), true},
        {QStringLiteral("."), false},         {QStringLiteral(".."), false},
        {QStringLiteral(""), false},          {QString(), false},
        {QStringLiteral("a/b.jpg"), false},   {QStringLiteral("/b.jpg"), false},
        {QStringLiteral("~/b.jpg"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::isBareName(c.value), c.bare) << c.value.toStdString();
}

// Containment works on canonical paths, component by component.
TEST(CoverPaths, InsideFolder)
{
    // Only folders and links are made, never an x.jpg, so containment has to be decided from the
    // file's parent folder. That is why Covers/x.jpg counts as inside although it does not exist,
    // while Covers/missing/x.jpg does not: its parent cannot be resolved.
    HomeFolder home;
    for (const char* folder : {"Covers/sub", "Covers2", "Other"})
        home.mkdir(QString::fromLatin1(folder));
    // The links must exist before the table runs. Without Covers/out, its case would be false
    // merely because the parent is missing, and would no longer show that a link leading out of
    // the folder is followed.
    ASSERT_TRUE(
        QFile::link(home.path(QStringLiteral("Other")), home.path(QStringLiteral("Covers/out"))));
    ASSERT_TRUE(
        QFile::link(home.path(QStringLiteral("Covers")), home.path(QStringLiteral("CoversLink"))));

    // The folder is passed in its tilde form while some paths are absolute, so both arguments have
    // to be expanded before they are compared.
    const QString covers = home.tilde(QStringLiteral("Covers"));
    const struct {
        QString path;
        bool inside;
    } cases[] = {
        {home.tilde(QStringLiteral("Covers/x.jpg")), true},
        {home.path(QStringLiteral("Covers/x.jpg")), true},
        {home.tilde(QStringLiteral("Covers/sub/x.jpg")), true},
        {home.tilde(QStringLiteral("CoversLink/x.jpg")), true}, // the same folder by another name
        {home.tilde(QStringLiteral("Covers2/x.jpg")), false},   // a text prefix, not a parent
        {home.tilde(QStringLiteral("Covers/../x.jpg")), false},
        {home.tilde(QStringLiteral("Covers/sub/../../Other/x.jpg")), false},
        {home.tilde(QStringLiteral("Covers/out/x.jpg")), false}, // through a link out of it
        {home.tilde(QStringLiteral("Covers/.")), false},
        {home.tilde(QStringLiteral("Covers/..")), false},
        {home.tilde(QStringLiteral("Covers/")), false},
        {covers, false}, // the folder itself is not inside itself
        {home.tilde(QStringLiteral("Covers/missing/x.jpg")), false},
        {QStringLiteral(""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::isInsideFolder(c.path, covers), c.inside) << c.path.toStdString();

    // A folder that does not exist contains nothing, and a folder given through a link holds the
    // same files as its target.
    EXPECT_FALSE(paths::isInsideFolder(home.path(QStringLiteral("Covers/x.jpg")),
                                       home.path(QStringLiteral("Missing"))));
    EXPECT_TRUE(paths::isInsideFolder(home.path(QStringLiteral("Covers/x.jpg")),
                                      home.path(QStringLiteral("CoversLink"))));
}

TEST(CoverPaths, ResolveRecordPathInTheImportFolder)
{
    HomeFolder home;
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("12.jpg")), "x"));
    home.mkdir(QStringLiteral("sub"));
    const QString folder = home.path();

    // Only the last component of the recorded path is used, split at backslashes as well as
    // slashes, and it is looked up in the given folder. 12.jpg exists and gives its full path;
    // 13.jpg is a usable name without a file and gives an empty text that is not null.
    const struct {
        QString recordPath;
        QString expected; // null: no usable last component
    } cases[] = {
        {QStringLiteral("C:\\Covers\\12.jpg"), home.path(QStringLiteral("12.jpg"))},
        {QStringLiteral("/Users/someone/Covers/12.jpg"), home.path(QStringLiteral("12.jpg"))},
        {QStringLiteral("12.jpg"), home.path(QStringLiteral("12.jpg"))},
        {QStringLiteral("C:\\Covers\\13.jpg"), QStringLiteral("")},
        {QStringLiteral("C:\\Covers\\"), QString()},
        {QStringLiteral(""), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("C:\\Covers\\.."), QString()},
        {QStringLiteral("/x/."), QString()},
    };
    for (const auto& c : cases) {
        const QString resolved = paths::resolveFilePath(c.recordPath, folder);
        EXPECT_EQ(resolved, c.expected) << c.recordPath.toStdString();
        // The comparison above passes for null against empty, so this line alone separates "no
        // file of that name" from "no usable name".
        EXPECT_EQ(resolved.isNull(), c.expected.isNull()) << c.recordPath.toStdString();
    }
}

TEST(CoverPaths, RecordPathsAreFullyPercentDecoded)
{
    // Decoding makes a single pass: %25 in "a%2523b" becomes a percent sign, and the resulting %23
    // stays as it is. Bytes are read as UTF-8, so %C3%A9 gives one é. A percent sign without two
    // hex digits is kept, and of the control characters shown, newline and tab survive while %01
    // is dropped.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("/Covers/Spider%20Man%20%23300.jpg"),
         QStringLiteral("/Covers/Spider Man #300.jpg")},
        {QStringLiteral("/Covers/Ast%C3%A9rix.jpg"), QStringLiteral("/Covers/Astérix.jpg")},
        {QStringLiteral("a%2523b"), QStringLiteral("a%23b")},
        {QStringLiteral("100%.jpg"), QStringLiteral("100%.jpg")},
        {QStringLiteral("a%0Ab%09c"), QStringLiteral("a\nb\tc")},
        {QStringLiteral("a%01b"), QStringLiteral("ab")},
        {QStringLiteral(""), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::decodedRecordPath(c.text), c.expected) << c.text.toStdString();
}
