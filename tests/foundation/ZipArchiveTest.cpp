/*
 * Tests reading and writing zip archives, with the real file system as witness. Fixtures go
 * through libzip, may then be damaged byte by byte, and are handed to the extractor; tree() turns
 * a folder into a map that can be compared before and after the call. In the writing tests the
 * result is listed with entryNames() or unpacked again and compared with its source. Refusals are
 * judged by status and by what is left on disk, so each test works in a QTemporaryDir of its own,
 * where any stray file shows.
 */
#include "foundation/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ostream>

// Declared before GoogleTest is included, so that failures show entry names as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

using cv::extractZipArchive;
using cv::writeZipArchive;
using cv::writeZipArchiveFromFolder;
using cv::ZipEntry;
using cv::ZipExtractOptions;
using Status = cv::ZipResult::Status;

namespace
{

// Fixtures are written with libzip directly, so that they can hold exactly what our own writer
// refuses to produce.
struct FixtureEntry {
    // Stored raw, so "../x" or "a//b" reaches the archive exactly as spelled here.
    QByteArray name; // a name ending in '/' is a folder
    QByteArray bytes;
    bool symlink = false;
};

// Writes the entries in the given order, so the archive index follows the vector. A failed ASSERT
// leaves just this helper, and the calling test runs on.
void writeFixture(const QString& path, const std::vector<FixtureEntry>& entries)
{
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (const FixtureEntry& entry : entries) {
        zip_int64_t index = -1;
        if (entry.name.endsWith('/')) {
            index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_RAW);
        } else {
            // The last argument 0 tells libzip not to free the buffer. It is not copied either:
            // libzip reads it in zip_close, so entries must stay alive and unchanged until then.
            zip_source_t* source =
                zip_source_buffer(archive, entry.bytes.constData(), entry.bytes.size(), 0);
            index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        }
        ASSERT_GE(index, 0) << entry.name.constData() << ": " << zip_strerror(archive);
        // Zip has no link type of its own. Unix attributes hold the file mode in the upper 16
        // bits, so S_IFLNK | 0777, which is 0xA1FF, is stored as 0xA1FF0000, and the entry's bytes
        // are the link's target.
        if (entry.symlink)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The file is written here, not by the add calls above, so compression and disk errors surface
    // at this point.
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// A file that can't be opened gives the same empty result as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Zip stores numbers with the low byte first: the bytes 04 00 give 4. The casts to quint8 keep a
// byte above 0x7f from being sign-extended and spoiling the other half.
quint16 read16(const QByteArray& bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

// Low byte first, to match read16: 100 becomes 64 00 00 00. Overwrites four bytes in place, so at
// + 3 must lie inside the array.
void write32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Rewrites the uncompressed size that both the local and the central header of one entry
// declare, the way a zip bomb lies about its content.
void declareSize(const QString& path, const QByteArray& name, quint32 size)
{
    QByteArray bytes = readAll(path);
    int patched = 0;
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0;
         at = bytes.indexOf("PK\x03\x04", at + 1)) {
        // A local header is 30 bytes followed by the name, with the name's length at offset 26 and
        // the uncompressed size at 22. Comparing the name picks the right entry and also rejects a
        // signature that turns up by chance in compressed data.
        if (bytes.mid(at + 30, read16(bytes, at + 26)) == name) {
            write32(bytes, at + 22, size);
            ++patched;
        }
    }
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 1)) {
        // The central header is laid out differently: 46 bytes before the name, the name's length
        // at 28 and the uncompressed size at 24.
        if (bytes.mid(at + 46, read16(bytes, at + 28)) == name) {
            write32(bytes, at + 24, size);
            ++patched;
        }
    }
    // One local and one central header must have matched. With just one changed, the two would
    // contradict each other, and a test could pass for that reason instead of for the size.
    ASSERT_EQ(patched, 2);
    writeAll(path, bytes);
}

// Replaces every occurrence, which for an entry name covers the local and the central header. Both
// texts must be equally long, since the archive stores offsets and lengths that a shift would make
// wrong.
void replaceBytes(const QString& path, const QByteArray& from, const QByteArray& to)
{
    ASSERT_EQ(from.size(), to.size());
    QByteArray bytes = readAll(path);
    ASSERT_TRUE(bytes.contains(from));
    writeAll(path, bytes.replace(from, to));
}

// Every file and folder below root, folders marked with a trailing '/', with file contents.
QMap<QString, QByteArray> tree(const QString& root)
{
    QMap<QString, QByteArray> result;
    // Hidden and System bring in dot files, pipes and dangling links, so that a leftover of such a
    // kind can't escape the comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir())
            result.insert(relative + QLatin1Char('/'), {});
        else if (it.fileInfo().isFile())
            result.insert(relative, readAll(path));
        else
            result.insert(relative, "(special file)"); // a pipe would block a read
    }
    // The map is sorted by path, so two trees compare equal whatever order the file system lists
    // them in.
    return result;
}

// Gives the names in archive order, unsorted, so that tests can check the order of writing too. An
// archive that can't be opened yields an empty list.
QStringList entryNames(const QString& archivePath)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, i, 0));
    zip_discard(archive);
    return names;
}

// 1200 bytes of repeated text, which deflate shrinks well, so that fixtures hold a real compressed
// stream.
const QByteArray kPayload = QByteArray("panel ").repeated(200);
// 2 MiB that compress to very little: twice the limit of 1 MiB that some of the refused cases set.
const QByteArray kZeros(2 * 1024 * 1024, '\0');

struct RefusedCase {
    const char* label;
    std::vector<FixtureEntry> entries;
    Status expected;
    ZipExtractOptions options = {};
    // A plain function pointer, so the lambdas in the table can't capture anything and work from
    // the path alone.
    void (*damage)(const QString& path) = nullptr; // applied to the written archive
};

// Several cases put a good ok.txt before the bad entry, so that a file written before the refusal
// would be noticed. The duplicate is made by renaming afterwards, because libzip refuses to add a
// name twice. The lying bomb declares 1200 + 100 bytes, well under 1 MiB, so its headers alone
// give no ground for refusal. Cutting an archive in half removes the directory at its end, without
// which it isn't recognised as a zip file.
std::vector<RefusedCase> refusedCases()
{
    ZipExtractOptions oneMegabyte;
    oneMegabyte.maxTotalBytes = 1024 * 1024;
    ZipExtractOptions threeEntries;
    threeEntries.maxEntries = 3;
    ZipExtractOptions insideExample;
    insideExample.rootFolder = QStringLiteral("Example.vdxp");

    return {
        {"parent entry", {{"ok.txt", kPayload}, {"../x", kPayload}}, Status::UnsafeEntry},
        {"parent inside a path", {{"a/../../x", kPayload}}, Status::UnsafeEntry},
        {"absolute entry", {{"ok.txt", kPayload}, {"/tmp/x", kPayload}}, Status::UnsafeEntry},
        {"backslash entry", {{"..\\x", kPayload}}, Status::UnsafeEntry},
        {"empty component", {{"a//b", kPayload}}, Status::UnsafeEntry},
        {"symbolic link",
         {{"ok.txt", kPayload}, {"link", "/etc/passwd", true}},
         Status::UnsafeEntry},
        {"duplicate entry",
         {{"one.txt", kPayload}, {"two.txt", kPayload}},
         Status::UnsafeEntry,
         {},
         [](const QString& path) { replaceBytes(path, "two.txt", "one.txt"); }},
        {"file and folder of one name", {{"same", kPayload}, {"same/", {}}}, Status::UnsafeEntry},
        {"file under a file", {{"a", kPayload}, {"a/b", kPayload}}, Status::UnsafeEntry},
        {"entry outside the root folder",
         {{"Example.vdxp/", {}}, {"Example.vdxp/a", kPayload}, {"other", kPayload}},
         Status::UnsafeEntry,
         insideExample},
        {"too many entries",
         {{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}},
         Status::TooLarge,
         threeEntries},
        {"declared size over the limit", {{"zeros", kZeros}}, Status::TooLarge, oneMegabyte},
        {"bomb that lies about its size",
         {{"ok.txt", kPayload}, {"bomb", kZeros}},
         Status::TooLarge,
         oneMegabyte,
         [](const QString& path) { declareSize(path, "bomb", 100); }},
        {"corrupt compressed data",
         {{"ok.txt", kPayload}},
         Status::Damaged,
         {},
         [](const QString& path) {
             QByteArray bytes = readAll(path);
             // The local header takes 30 bytes and the name "ok.txt" 6, so with no extra field the
             // data begins at 36 and the byte at 40 is inverted. The headers stay intact, which
             // leaves the data as the one thing to fail on.
             bytes[30 + 6 + 4] = char(~bytes[30 + 6 + 4]); // inside ok.txt's deflate stream
             writeAll(path, bytes);
         }},
        {"truncated archive",
         {{"ok.txt", kPayload}, {"more.txt", kPayload}},
         Status::NotAnArchive,
         {},
         [](const QString& path) { QFile::resize(path, QFileInfo(path).size() / 2); }},
        {"not a zip file",
         {},
         Status::NotAnArchive,
         {},
         [](const QString& path) { writeAll(path, "<comic>not an archive</comic>"); }},
        {"missing archive",
         {},
         Status::Unreadable,
         {},
         [](const QString& path) { QFile::remove(path); }},
        {"pipe instead of an archive",
         {},
         Status::Unreadable,
         {},
         [](const QString& path) {
             // mkfifo fails on a path that exists, so the fixture has to go first.
             QFile::remove(path);
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
         }},
        {"folder instead of an archive",
         {},
         Status::Unreadable,
         {},
         [](const QString& path) {
             // As with the pipe, mkdir needs the path to be free.
             QFile::remove(path);
             QDir().mkdir(path);
         }},
    };
}

} // namespace

TEST(ZipArchive, RefusesUnsafeOrBrokenArchivesAndLeavesNothingBehind)
{
    for (const RefusedCase& c : refusedCases()) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString archive = dir.filePath(QStringLiteral("in.zip"));
        // libzip writes no file for an archive without entries, so cases without any get one small
        // entry that damage can then overwrite or remove.
        writeFixture(archive,
                     c.entries.empty() ? std::vector<FixtureEntry>{{"x", "x"}} : c.entries);
        if (c.damage)
            c.damage(archive);
        // Taken after the damage, so that it describes what the extractor is given, the archive's
        // own bytes included.
        const QMap<QString, QByteArray> before = tree(dir.path());

        const cv::ZipResult result = extractZipArchive(archive, dir.filePath("out"), c.options);

        EXPECT_EQ(result.status, c.expected) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(archive)) << result.message.toStdString();
        // Covers the whole temporary folder, not just "out": an entry "../x" resolved against
        // "out" would land beside the archive and be caught here too.
        EXPECT_EQ(tree(dir.path()), before) << "something was left behind";
    }
}

// The limits hold for what is inflated, not just for what the headers say: the bomb above is
// caught mid-way, after ok.txt was already written to the staging folder.
TEST(ZipArchive, BombMessageNamesTheLyingEntry)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("bomb.zip");
    writeFixture(archive, {{"ok.txt", kPayload}, {"bomb", kZeros}});
    declareSize(archive, "bomb", 100);

    const cv::ZipResult result = extractZipArchive(archive, dir.filePath("out"));

    EXPECT_EQ(result.status, Status::TooLarge);
    // The quotes matter: the message may also hold the archive's path, and "bomb.zip" would
    // satisfy a search for the bare word.
    EXPECT_TRUE(result.message.contains("\"bomb\"")) << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
}

TEST(ZipArchive, LeavesAnExistingDestinationUntouched)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("in.zip");
    writeFixture(archive, {{"note.txt", "new"}});
    const QString destination = dir.filePath("out");
    ASSERT_TRUE(QDir().mkdir(destination));
    // Has the same name as the archive's entry but other bytes, so both overwriting and merging
    // would change the tree.
    writeAll(destination + "/note.txt", "old");

    const cv::ZipResult result = extractZipArchive(archive, destination);

    EXPECT_EQ(result.status, Status::DestinationExists);
    EXPECT_EQ(tree(destination), (QMap<QString, QByteArray>{{"note.txt", "old"}}));
    // The two are in.zip and out. Hidden entries are counted, so a staging folder under a dotted
    // name would make it three.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
        2);
}

TEST(ZipArchive, RoundTripsAFolderUnderARootFolder)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("synch");
    ASSERT_TRUE(QDir().mkpath(source + "/covers/empty"));
    QByteArray binary;
    // Runs through the values 0 to 250, starting 0, 138, 25, so it holds zero bytes and bytes
    // above 127. At 70,000 bytes it doesn't fit into one block of 64 KiB.
    for (int i = 0; i < 70'000; ++i)
        binary.append(char(i * 7919 % 251));
    writeAll(source + "/items.xml", "<comiclist/>");
    writeAll(source + "/covers/1.jpg", binary);
    writeAll(source + "/.hidden", "");
    writeAll(source + "/Sandman – Überfall.xml", kPayload);

    const QString archive = dir.filePath("synch.zip");
    writeAll(archive, "an older archive, replaced whole");
    const cv::ZipResult written = writeZipArchiveFromFolder(archive, source, "synch");
    ASSERT_TRUE(written.ok()) << written.message.toStdString();

    // Folders have entries of their own, without which covers/empty would be lost. The order is by
    // character code: '.' before 'S' before 'c' before 'i'.
    const QStringList expectedNames = {
        "synch/",         "synch/.hidden",      "synch/Sandman – Überfall.xml",
        "synch/covers/",  "synch/covers/1.jpg", "synch/covers/empty/",
        "synch/items.xml"};
    EXPECT_EQ(entryNames(archive), expectedNames);

    ZipExtractOptions options;
    options.rootFolder = "synch";
    const cv::ZipResult extracted = extractZipArchive(archive, dir.filePath("copy"), options);
    ASSERT_TRUE(extracted.ok()) << extracted.message.toStdString();
    // The source's tree has no "synch/" in its paths, so equality also shows that rootFolder is
    // stripped on extraction.
    EXPECT_EQ(tree(dir.filePath("copy")), tree(source));
    // Looks at names that begin with a dot directly in the temporary folder; "synch/.hidden"
    // starts with another letter and doesn't match.
    EXPECT_EQ(tree(dir.path()).keys().filter(QRegularExpression("^\\.")), QStringList())
        << "a temporary file or folder was left behind";
}

// Restores the current folder when a test that changed it ends.
class CurrentFolderGuard
{
public:
    explicit CurrentFolderGuard(const QString& folder) { QDir::setCurrent(folder); }
    ~CurrentFolderGuard() { QDir::setCurrent(m_previous); }

private:
    // Initialised before the constructor's body runs, so it holds the old folder and not the one
    // just set.
    const QString m_previous = QDir::currentPath();
};

TEST(ZipArchive, NamesEntriesOfAFolderGivenByARelativePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("work/synch/covers")));
    writeAll(dir.filePath("work/synch/covers/1.jpg"), "jpeg bytes");
    // Declared after dir and therefore destroyed first: the process has left the temporary folder
    // by the time it is deleted.
    const CurrentFolderGuard guard(dir.path());

    ASSERT_TRUE(writeZipArchiveFromFolder("out.zip", "work/synch", "synch").ok());

    // Names start at the given root "synch", with no trace of the "work/" in the path that was
    // passed.
    EXPECT_EQ(entryNames(dir.filePath("out.zip")),
              QStringList({"synch/", "synch/covers/", "synch/covers/1.jpg"}));
}

TEST(ZipArchive, WritesEntriesInNameOrderFromBytesAndFiles)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("cover.jpg"), "jpeg bytes");
    // Deliberately out of order, with "b/cover.jpg" ahead of its folder. Content comes from the
    // bytes or from the file path; with neither, "empty.txt" becomes an empty file.
    const QList<ZipEntry> entries = {
        {"b/cover.jpg", {}, dir.filePath("cover.jpg")},
        {"a.xml", "<a/>", {}},
        {"b/", {}, {}},
        {"empty.txt", {}, {}},
    };
    const QString archive = dir.filePath("out.zip");

    ASSERT_TRUE(writeZipArchive(archive, entries).ok());

    EXPECT_EQ(entryNames(archive), QStringList({"a.xml", "b/", "b/cover.jpg", "empty.txt"}));
    ASSERT_TRUE(extractZipArchive(archive, dir.filePath("x")).ok());
    EXPECT_EQ(
        tree(dir.filePath("x")),
        (QMap<QString, QByteArray>{
            {"a.xml", "<a/>"}, {"b/", {}}, {"b/cover.jpg", "jpeg bytes"}, {"empty.txt", {}}}));
}

TEST(ZipArchive, AnEmptyArchiveUnpacksToAnEmptyFolder)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("empty.zip");
    ASSERT_TRUE(writeZipArchive(archive, {}).ok());
    // A missing archive is Unreadable in the refusal table, so success here means that the writer
    // produced a real file even for no entries.
    ASSERT_TRUE(extractZipArchive(archive, dir.filePath("out")).ok());
    EXPECT_TRUE(tree(dir.filePath("out")).isEmpty());
}

TEST(ZipArchive, RefusesToWriteWhatItWouldRefuseToReadAndKeepsTheOldArchive)
{
    struct Case {
        const char* label;
        QList<ZipEntry> entries;
        Status expected;
    };
    // "a" and "a/" differ as text but would need the same path on disk, hence the clash. The last
    // two cases have valid names and fail on their source file instead.
    const Case cases[] = {
        {"parent entry", {{"../x", "x", {}}}, Status::UnsafeEntry},
        {"absolute entry", {{"/tmp/x", "x", {}}}, Status::UnsafeEntry},
        {"duplicate entry", {{"a", "1", {}}, {"a", "2", {}}}, Status::UnsafeEntry},
        {"file and folder of one name", {{"a", "1", {}}, {"a/", {}, {}}}, Status::UnsafeEntry},
        {"missing source file", {{"a", {}, "/nonexistent/cover.jpg"}}, Status::Unreadable},
        {"folder as source file", {{"a", {}, "/tmp"}}, Status::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString archive = dir.filePath("out.zip");
        writeAll(archive, "previous");

        const cv::ZipResult result = writeZipArchive(archive, c.entries);

        EXPECT_EQ(result.status, c.expected) << result.message.toStdString();
        // The old bytes must survive and no temporary file may remain beside them, so a failed
        // write has to leave the target as it was.
        EXPECT_EQ(tree(dir.path()), (QMap<QString, QByteArray>{{"out.zip", "previous"}}));
    }
}

TEST(ZipArchive, RefusesToPackASymbolicLink)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("synch");
    ASSERT_TRUE(QDir().mkdir(source));
    // The link is the folder's sole content, so nothing else can cause the refusal, and leaving it
    // out silently would not pass either.
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(source + "/link").constData()), 0);

    const cv::ZipResult result = writeZipArchiveFromFolder(dir.filePath("out.zip"), source);

    EXPECT_EQ(result.status, Status::UnsafeEntry);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.zip")));
}
