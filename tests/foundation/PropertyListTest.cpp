/*
 * Exercises reading and writing of XML and binary property lists, through files and through
 * in-memory bytes. Helpers build the input by hand, because many cases need layouts or values that
 * an ordinary writer would not produce; the results are compared as QVariant trees. Beyond plain
 * round trips, the tests fix what must be refused: damaged files, excessive nesting, shared
 * references that expand too far, and numbers or dates that could not be kept exactly. Several
 * tests also set time limits, so that a refusal or a large read has to be quick as well as
 * correct.
 */
#include "foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>

namespace pl = cv::PropertyList;

namespace
{

QDateTime utc(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers notice
// it only through a later check.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString dataFile(const char* name)
{
    return QStringLiteral(CV_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// With two levels the body is <array><array></array></array>; the innermost array is empty.
QByteArray nestedXmlArrays(int levels)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" +
           QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) +
           "</plist>";
}

// Writes the lowest `width` bytes, highest first: 0x0102 at width 2 gives 01 02. Higher bytes are
// dropped silently, and `width` must not exceed 8, the size of the value.
void appendBigEndian(QByteArray& out, quint64 value, int width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Arrays each holding the next one, the innermost empty; four-byte offsets and references.
QByteArray nestedBinaryArrays(int levels)
{
    QByteArray plist("bplist00");
    QByteArray offsets;
    for (int i = 0; i < levels; ++i) {
        // The offset is taken before the object is appended, so it points at the marker byte. With
        // three levels the objects start at 8, 13 and 18, since the header takes 8 bytes and each
        // outer array 5.
        appendBigEndian(offsets, quint64(plist.size()), 4);
        if (i + 1 < levels) {
            // 0xA1 is an array of one entry, followed by the index of the next object; 0xA0 below
            // is an array of none.
            plist.append(char(0xA1));
            appendBigEndian(plist, quint64(i + 1), 4);
        } else {
            plist.append(char(0xA0));
        }
    }
    const quint64 table = quint64(plist.size());
    // The 32-byte trailer starts here: six zero bytes, the offset width and the reference width,
    // then the object count, the index of the top object and the position of the offset table,
    // eight bytes each. The reader finds everything else from it, so these widths must match those
    // used above.
    plist += offsets + QByteArray(6, '\0') + char(4) + char(4);
    appendBigEndian(plist, quint64(levels), 8);
    appendBigEndian(plist, 0, 8);
    appendBigEndian(plist, table, 8);
    return plist;
}

// Encodes binary property lists object by object, so that a test can shape references, widths
// and values no writer we know produces. Object 0 is the top; offsets and references are two
// bytes wide.
class BinaryPlist
{
public:
    // The returned index is what containers use as a reference. The tests mostly write these
    // numbers by hand, so the order of the add calls matters, and the first object added becomes
    // the top.
    int add(const QByteArray& object)
    {
        m_objects.append(object);
        return int(m_objects.size() - 1);
    }

    // The high four bits hold the kind and the low four the count. From 15 up the low bits are all
    // set and the count follows as an eight-byte integer object, marked 0x13: kind 5 with count 4
    // gives 54, while kind 0xA with count 1002 gives AF 13 and then 1002 in eight bytes.
    static QByteArray marker(int kind, quint64 count)
    {
        QByteArray out;
        if (count < 15) {
            out.append(char((kind << 4) | int(count)));
        } else {
            out.append(char((kind << 4) | 0x0F));
            out.append(char(0x13));
            appendBigEndian(out, count, 8);
        }
        return out;
    }

    // For a dictionary (0xD) the references list all keys first and then all values, and the count
    // is the number of pairs. {1, 2, 3, 3} therefore means two entries, with keys 1 and 2 that
    // both have object 3 as their value.
    static QByteArray container(int kind, const QList<int>& refs)
    {
        QByteArray out = marker(kind, quint64(kind == 0xD ? refs.size() / 2 : refs.size()));
        for (const int ref : refs)
            appendBigEndian(out, quint64(ref), 2);
        return out;
    }

    // `widthLog` is the base-2 logarithm of the byte count, so the caller must pass exactly
    // 2^widthLog bytes: 0 for one byte, 2 for four, 4 for sixteen.
    static QByteArray integer(int widthLog, QByteArrayView bigEndian)
    {
        return char(0x10 | widthLog) + bigEndian.toByteArray();
    }

    // Stored as the bits of a double counting seconds from 2001-01-01 UTC. Copying the bits lets a
    // test pass fractions, NaN and huge values unchanged.
    static QByteArray date(double seconds)
    {
        QByteArray out(1, char(0x33));
        appendBigEndian(out, std::bit_cast<quint64>(seconds), 8);
        return out;
    }

    // One byte per character, so the byte length serves as the character count; `text` must be
    // plain ASCII.
    static QByteArray ascii(const QByteArray& text)
    {
        return marker(0x5, quint64(text.size())) + text;
    }

    // Lays the objects out in the order they were added and records where each one starts. Offsets
    // take four bytes, because some tests build files well past 64 KiB, while references take two,
    // which is why the trailer says 4 and 2.
    QByteArray bytes() const
    {
        QByteArray plist("bplist00");
        QByteArray offsets;
        for (const QByteArray& object : m_objects) {
            appendBigEndian(offsets, quint64(plist.size()), 4);
            plist += object;
        }
        const quint64 table = quint64(plist.size());
        plist += offsets + QByteArray(6, '\0') + char(4) + char(2);
        appendBigEndian(plist, quint64(m_objects.size()), 8);
        appendBigEndian(plist, 0, 8);
        appendBigEndian(plist, table, 8);
        return plist;
    }

private:
    QList<QByteArray> m_objects;
};

// A binary property list of one array holding `object`.
QByteArray binaryArrayOf(const QByteArray& object)
{
    BinaryPlist plist;
    plist.add(BinaryPlist::container(0xA, {1}));
    plist.add(object);
    return plist.bytes();
}

// The body goes in unescaped, so a test can place raw control bytes or malformed numbers in it.
QByteArray xmlPlist(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// Binary dates count from this instant, so -1500 gives 2000-12-31 23:59:58.500.
QDateTime sinceReference(qint64 msecs)
{
    return utc(2001, 1, 1, 0, 0, 0).addMSecs(msecs);
}

// binary.plist with one of its texts replaced in place by a two-character UTF-16 text whose
// second character is U+0000; `original` must be at least five bytes long.
QByteArray binaryWithZeroCharacterIn(const QByteArray& original)
{
    QByteArray plist = fileBytes(dataFile("binary.plist"));
    // The first letter of `original` is really the object's marker: 'T' is 0x54, an ASCII text of
    // four characters, so "Tblob" matches the whole object for "blob".
    const qsizetype at = plist.indexOf(original);
    // 0x62 marks a UTF-16 text of two characters, here 0061 and 0000. Five bytes replace five, so
    // every offset in the table stays right; for "UComic" the final c remains as a byte outside
    // any object. The explicit length is needed because the literal contains zeros.
    plist.replace(at, 5, QByteArray("\x62\x00\x61\x00\x00", 5));
    return plist;
}

} // namespace

TEST(PropertyList, RoundTripOfAllValueTypesIsByteStable)
{
    // The date 2069-01-19 03:14:07 lies 2^31 - 1 seconds after 2001, the largest count a signed
    // 32-bit value can hold.
    const QVariantMap value{
        {QStringLiteral("text"), QStringLiteral("Caf\u00e9 & <Co> \"quoted\"")},
        {QStringLiteral("empty text"), QString()},
        {QStringLiteral("integer"), qint64(-42)},
        {QStringLiteral("large"), qint64(1) << 53},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("whole real"), 3.0},
        {QStringLiteral("flag"), true},
        {QStringLiteral("date"), utc(2069, 1, 19, 3, 14, 7)}, // the last second the format holds
        {QStringLiteral("old date"), utc(1970, 1, 1, 0, 0, 0)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("array"), QVariantList{qint64(1), QStringLiteral("x"), QVariantList()}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("inner"), false}}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.plist"));
    ASSERT_TRUE(pl::write(path, value));
    const QByteArray first = fileBytes(path);

    // Starts with a wrong value, so the check for None below proves that a successful read sets
    // it.
    pl::ReadError error = pl::ReadError::Missing;
    const std::optional<QVariant> read = pl::read(path, &error);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(error, pl::ReadError::None);
    EXPECT_EQ(read->toMap(), value);
    // QVariant compares numbers of different types by value, so the map comparison alone would
    // accept 3 in place of 3.0. The types must survive for the second write to give the same
    // bytes.
    EXPECT_EQ(read->toMap().value(QStringLiteral("integer")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(read->toMap().value(QStringLiteral("whole real")).typeId(), QMetaType::Double);

    ASSERT_TRUE(pl::write(path, *read));
    EXPECT_EQ(fileBytes(path), first);
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist"));
}

TEST(PropertyList, ReadsHandWrittenXmlAndBinaryForms)
{
    const std::optional<QVariant> xml = pl::read(dataFile("handwritten.plist"));
    ASSERT_TRUE(xml.has_value());
    const QVariantMap prefs = xml->toMap();
    EXPECT_EQ(prefs.value(QStringLiteral("kPreferencesAutoIncrementIndexNumber")), true);
    EXPECT_EQ(prefs.value(QStringLiteral("kPreferencesTitleSort")).toStringList(),
              (QStringList{QStringLiteral("the"), QStringLiteral("a")}));
    EXPECT_EQ(prefs.value(QStringLiteral("IndexCounter")), qint64(42));
    EXPECT_DOUBLE_EQ(prefs.value(QStringLiteral("Price")).toDouble(), 3.99);
    EXPECT_EQ(prefs.value(QStringLiteral("Label")), QStringLiteral("Caf\u00e9 & Co"));
    EXPECT_EQ(prefs.value(QStringLiteral("Saved")), utc(2011, 6, 15, 8, 30, 0));
    EXPECT_EQ(prefs.value(QStringLiteral("Blob")), QByteArray("Hello"));
    // A missing key would give an invalid QVariant, which does not equal an empty map, so this
    // also proves that the entry was read.
    EXPECT_EQ(prefs.value(QStringLiteral("Empty")), QVariantMap());

    const std::optional<QVariant> binary = pl::read(dataFile("binary.plist"));
    ASSERT_TRUE(binary.has_value());
    // Negative integers, reals and raw bytes must come out of the binary form with the same
    // QVariant types as from XML.
    const QVariantMap expected{
        {QStringLiteral("name"), QStringLiteral("Comic")},
        {QStringLiteral("count"), qint64(3)},
        {QStringLiteral("neg"), qint64(-2)},
        {QStringLiteral("price"), 2.5},
        {QStringLiteral("on"), false},
        {QStringLiteral("when"), utc(2020, 1, 2, 3, 4, 5)},
        {QStringLiteral("blob"), QByteArray("\x00\x01", 2)},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), qint64(1)}},
    };
    EXPECT_EQ(binary->toMap(), expected);
}

TEST(PropertyList, BadFilesReadAsErrors)
{
    QTemporaryDir dir;
    // Returns the path only after the local QFile has been destroyed, which flushes and closes it,
    // so the read sees the full content.
    auto fileWith = [&dir](const char* name, const QByteArray& content) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    };
    // The intact file is the source for the damaged ones: half of it lacks the trailer at the end,
    // and its first eight bytes are only the "bplist00" signature.
    const QByteArray binary = fileBytes(dataFile("binary.plist"));
    const struct {
        QString path;
        pl::ReadError error;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.plist")), pl::ReadError::Missing},
        {dir.path(), pl::ReadError::Unreadable},
        {fileWith("empty.plist", QByteArray()), pl::ReadError::NotAPropertyList},
        {fileWith("text.plist", "just some text"), pl::ReadError::NotAPropertyList},
        {fileWith("cut.plist", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"),
         pl::ReadError::NotAPropertyList},
        {fileWith("cutbinary.plist", binary.left(binary.size() / 2)),
         pl::ReadError::NotAPropertyList},
        {fileWith("header.plist", binary.left(8)), pl::ReadError::NotAPropertyList},
        // Nesting this deep would exhaust the stack of the parser and of the conversion.
        {fileWith("deep.plist", nestedXmlArrays(100'000)), pl::ReadError::NotAPropertyList},
        {fileWith("deepbinary.plist", nestedBinaryArrays(100'000)),
         pl::ReadError::NotAPropertyList},
        // The parser aborts on a dictionary key holding a zero character.
        {fileWith("zerokey.plist", binaryWithZeroCharacterIn("Tblob")),
         pl::ReadError::NotAPropertyList},
        // XML has no zero character; a raw zero byte is damage, not text.
        {fileWith("zerobyte.plist", xmlPlist(QByteArray("<string>ab\0cd</string>", 22))),
         pl::ReadError::NotAPropertyList},
    };
    for (const auto& c : cases) {
        // Reset to None for each case, so that an error left over from the previous one cannot
        // satisfy the check.
        pl::ReadError error = pl::ReadError::None;
        EXPECT_FALSE(pl::read(c.path, &error).has_value()) << c.path.toStdString();
        EXPECT_EQ(error, c.error) << c.path.toStdString();
    }
}

// The counterpart to the refusals above: a hundred levels of nesting must still read, and a zero
// character is accepted in a value although it is refused in a key.
TEST(PropertyList, ReadsNestingAndZeroCharactersWithinReason)
{
    for (const QByteArray& nested : {nestedXmlArrays(100), nestedBinaryArrays(100)}) {
        std::optional<QVariant> value = pl::parse(nested);
        ASSERT_TRUE(value.has_value());
        int levels = 0;
        for (; !value->toList().isEmpty(); ++levels)
            value = value->toList().first();
        // Of 100 arrays, 99 hold the next one; the loop stops at the innermost because it is
        // empty.
        EXPECT_EQ(levels, 99);
    }

    const std::optional<QVariant> zeroInText = pl::parse(binaryWithZeroCharacterIn("UComic"));
    ASSERT_TRUE(zeroInText.has_value());
    // The length is given explicitly, as the text would otherwise end at its zero character.
    EXPECT_EQ(zeroInText->toMap().value(QStringLiteral("name")), QString::fromUtf16(u"a\0", 2));
}

// A value the format cannot carry fails the write and leaves the previous file as it was.
TEST(PropertyList, UnwritableValuesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.plist"));
    ASSERT_TRUE(pl::write(path, QVariantMap{{QStringLiteral("kept"), true}}));
    const QByteArray before = fileBytes(path);

    // The two dates lie just outside the years 1000 to 9999, whose ends are written successfully
    // in ReadsDatesExactlyOrNotAtAll. Bad values also appear inside lists and maps and as keys, so
    // the check has to reach every level.
    const QVariant unwritable[] = {
        QVariant(),
        QVariant(QPoint(1, 2)),
        QVariantMap{{QStringLiteral("nested"), QVariantList{QVariant()}}},
        utc(999, 12, 31, 0, 0, 0), // libplist would write the year unpadded
        utc(10000, 1, 1, 0, 0, 0),
        // Characters XML cannot carry, not even as references: written, they would cost the
        // whole file at the next read, or come back as a different text.
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QStringLiteral("bell \u0007"),
        QStringLiteral("escape \u001b[0m"),
        QString(QChar(0xFFFE)),
        QString(QChar(0xD800)) + QStringLiteral("lone surrogate"),
        QVariantMap{{QStringLiteral("key") + QChar(0), true}},
        QVariantMap{{QStringLiteral("key\u0007"), true}},
        QVariantList{QStringLiteral("deep \u001b")},
    };
    for (const QVariant& value : unwritable) {
        EXPECT_FALSE(pl::toXml(value).has_value()) << value.typeName();
        EXPECT_FALSE(pl::write(path, value)) << value.typeName();
    }
    // Compared once after all attempts, so a single write that touched the file would show up
    // here.
    EXPECT_EQ(fileBytes(path), before);
    // A missing parent folder must be reported as a failed write.
    EXPECT_FALSE(pl::write(dir.filePath(QStringLiteral("no/such/folder.plist")), true));
}

// Each level holds the next one twice: a few hundred bytes that would expand to 2^levels values.
TEST(PropertyList, SharedReferencesExpandWithinABound)
{
    for (const int levels : {30, 40, 60}) {
        BinaryPlist bomb;
        // Objects 0 to levels - 2 each refer twice to their successor. Thirty levels take 306
        // bytes but would expand to 2^30 - 1 arrays, over a billion.
        for (int i = 0; i + 1 < levels; ++i)
            bomb.add(BinaryPlist::container(0xA, {i + 1, i + 1}));
        bomb.add(BinaryPlist::container(0xA, {}));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(pl::parse(bomb.bytes()).has_value()) << levels;
        // A reader that expanded the values before giving up would miss this limit; the refusal
        // has to come early.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << levels;
    }

    // Writers share equal values legitimately: one text for many entries, a dictionary twice.
    BinaryPlist shared;
    // The top array has 1002 entries: a thousand references to the text, object 1, and two to the
    // dictionary, object 2. That dictionary uses the same text as its key, and its value, object
    // 3, is an array holding the text twice.
    QList<int> refs(1000, 1);
    refs << 2 << 2;
    shared.add(BinaryPlist::container(0xA, refs));
    shared.add(BinaryPlist::ascii("same"));
    shared.add(BinaryPlist::container(0xD, {1, 3}));
    shared.add(BinaryPlist::container(0xA, {1, 1}));
    const std::optional<QVariant> value = pl::parse(shared.bytes());
    ASSERT_TRUE(value.has_value());
    QVariantList expected(1000, QStringLiteral("same"));
    const QVariantMap dict{{QStringLiteral("same"), QVariantList(2, QStringLiteral("same"))}};
    expected << dict << dict;
    EXPECT_EQ(value->toList(), expected);
}

// A few kilobytes whose containers share one large text: the values stay within their bound, the
// bytes they would expand to do not. Refused at once instead of gigabytes made; a shared text
// within the bound is decoded once and shared.
TEST(PropertyList, SharedTextsExpandWithinAByteBound)
{
    const QByteArray text(60000, 'x');
    BinaryPlist bomb;
    // Three arrays of 100 references lead to 100 * 100 * 100 = 1,000,000 uses of a
    // 60,000-character text, about 60 GB even at one byte per character, from a file of some 60
    // KB.
    bomb.add(BinaryPlist::container(0xA, QList<int>(100, 1)));
    bomb.add(BinaryPlist::container(0xA, QList<int>(100, 2)));
    bomb.add(BinaryPlist::container(0xA, QList<int>(100, 3)));
    bomb.add(BinaryPlist::ascii(text));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(pl::parse(bomb.bytes()).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

    BinaryPlist fits;
    // 500 uses of the same text come to 30 million characters, which must still be accepted.
    fits.add(BinaryPlist::container(0xA, QList<int>(500, 1)));
    fits.add(BinaryPlist::ascii(text));
    const std::optional<QVariant> value = pl::parse(fits.bytes());
    ASSERT_TRUE(value.has_value());
    const QVariantList list = value->toList();
    ASSERT_EQ(list.size(), 500);
    // QString copies share their data until one is changed, so the temporaries returned by
    // toString still show whether the list entries share one text.
    EXPECT_EQ(list.front().toString(), QString::fromLatin1(text));
    // One decoded text, shared by every entry.
    EXPECT_TRUE(list.front().toString().isSharedWith(list.back().toString()));
}

TEST(PropertyList, ReadsLargeBinaryArraysInLinearTime)
{
    constexpr int kCount = 200'000;
    BinaryPlist plist;
    // The references run 2, 3, ... 60,000, 1 and then repeat, so they never point at object 0, the
    // array itself.
    QList<int> refs;
    for (int i = 1; i <= kCount; ++i)
        refs << i % 60'000 + 1; // two-byte references reach 65,535 objects
    plist.add(BinaryPlist::container(0xA, refs));
    // Object i holds the number i, because the array was added first as object 0. A value in the
    // result therefore tells which reference was followed.
    for (int i = 1; i <= 60'000; ++i) {
        QByteArray number;
        appendBigEndian(number, quint64(i), 4);
        plist.add(BinaryPlist::integer(2, number));
    }
    const auto started = std::chrono::steady_clock::now();
    const std::optional<QVariant> value = pl::parse(plist.bytes());
    // Allows for slow machines, yet fails a reader whose cost per entry grows with the size of the
    // array.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ASSERT_TRUE(value.has_value());
    const QVariantList list = value->toList();
    ASSERT_EQ(list.size(), kCount);
    EXPECT_EQ(list.first(), qint64(2));
    // 200,000 % 60,000 + 1 is 20,001, the number behind the last reference.
    EXPECT_EQ(list.last(), qint64(kCount % 60'000 + 1));
}

TEST(PropertyList, ReadsDatesExactlyOrNotAtAll)
{
    // Expected dates are worked out from 2001: 1932-12-13 20:45:52 is exactly 2^31 seconds before
    // it, and -63,113,904,000 seconds are 730,485 days, which lead back to the first day of year
    // 1. Fractions in binary dates must survive to the millisecond, also before 2001, where
    // rounding toward zero would shift them.
    const struct {
        const char* name;
        QByteArray plist;
        QDateTime expected; // invalid: the file is refused
    } cases[] = {
        {"binary before 2001 with a fraction", binaryArrayOf(BinaryPlist::date(-1.5)),
         sinceReference(-1500)},
        {"binary within the second before 2001", binaryArrayOf(BinaryPlist::date(-0.25)),
         sinceReference(-250)},
        {"binary after 2001 with a fraction", binaryArrayOf(BinaryPlist::date(1.5)),
         sinceReference(1500)},
        {"binary before 1933", binaryArrayOf(BinaryPlist::date(-3e9)), utc(1905, 12, 8, 18, 40, 0)},
        {"binary after 2069", binaryArrayOf(BinaryPlist::date(3e9)), utc(2096, 1, 25, 5, 20, 0)},
        {"binary not a number", binaryArrayOf(BinaryPlist::date(std::nan(""))), QDateTime()},
        {"binary beyond any calendar", binaryArrayOf(BinaryPlist::date(1e300)), QDateTime()},
        {"xml before 1933", xmlPlist("<array><date>1900-01-01T00:00:00Z</date></array>"),
         utc(1900, 1, 1, 0, 0, 0)},
        {"xml after 2069", xmlPlist("<array><date>2100-07-04T12:00:00Z</date></array>"),
         utc(2100, 7, 4, 12, 0, 0)},
        {"xml at the 32-bit limit", xmlPlist("<array><date>1932-12-13T20:45:52Z</date></array>"),
         utc(1932, 12, 13, 20, 45, 52)},
        {"xml distant past", xmlPlist("<array><date>0001-01-01T00:00:00Z</date></array>"),
         utc(1, 1, 1, 0, 0, 0)},
        // libplist would drop the fraction and read a date without a zone as it pleases.
        {"xml with a fraction", xmlPlist("<array><date>2000-12-31T23:59:59.5Z</date></array>"),
         QDateTime()},
        {"xml without a zone", xmlPlist("<array><date>2011-06-15T08:30:00</date></array>"),
         QDateTime()},
        {"binary distant past", binaryArrayOf(BinaryPlist::date(-63113904000.0)),
         utc(1, 1, 1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const std::optional<QVariant> value = pl::parse(c.plist);
        // An invalid expected date marks a case that must be refused as a whole, rather than read
        // with a wrong or empty date.
        if (!c.expected.isValid()) {
            EXPECT_FALSE(value.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(value.has_value()) << c.name;
        // value(0) gives an invalid QVariant for an empty list, so a lost entry fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(value->toList().value(0).toDateTime(), c.expected)
            << c.name << ": "
            << value->toList().value(0).toDateTime().toString(Qt::ISODateWithMs).toStdString();
    }

    // Dates past 32-bit seconds are written back as exactly as they are read.
    const QVariantList wide{utc(1000, 1, 1, 0, 0, 0), utc(1900, 1, 1, 0, 0, 0),
                            utc(2100, 7, 4, 12, 0, 0), utc(4001, 1, 1, 0, 0, 0),
                            utc(9999, 12, 31, 23, 59, 59)};
    const std::optional<QByteArray> xml = pl::toXml(wide);
    ASSERT_TRUE(xml.has_value());
    // An empty optional does not equal any value, so a refused parse fails this check too.
    EXPECT_EQ(pl::parse(*xml), QVariant(wide));
}

// Integers are signed 64-bit values, except those from 2^63 up, which read as unsigned ones;
// a value neither can hold refuses the file.
TEST(PropertyList, ReadsIntegersAcrossTheUnsignedRange)
{
    // Building blocks for integers of eight and sixteen bytes, where the high half comes first.
    // The same low half reads differently depending on the high one: zeros + minusTwo is 2^64 - 2,
    // ones + minusTwo is -2. One byte is taken as unsigned (0xFF is 255), eight bytes as signed.
    const QByteArray ones(8, char(0xFF));
    const QByteArray zeros(8, '\0');
    const QByteArray minusTwo = QByteArray(7, char(0xFF)) + char(0xFE);
    const QByteArray topBit = char(0x80) + QByteArray(7, '\0');
    const struct {
        const char* name;
        QByteArray plist;
        QVariant expected; // invalid: the file is refused
    } cases[] = {
        {"binary one byte", binaryArrayOf(BinaryPlist::integer(0, "\xFF")), qint64(255)},
        {"binary eight bytes", binaryArrayOf(BinaryPlist::integer(3, minusTwo)), qint64(-2)},
        {"binary sixteen bytes, unsigned", binaryArrayOf(BinaryPlist::integer(4, zeros + minusTwo)),
         quint64(-2)},
        {"binary sixteen bytes, 2^63", binaryArrayOf(BinaryPlist::integer(4, zeros + topBit)),
         quint64(1) << 63},
        {"binary sixteen bytes, negative", binaryArrayOf(BinaryPlist::integer(4, ones + minusTwo)),
         qint64(-2)},
        {"binary sixteen bytes, past 2^64",
         binaryArrayOf(BinaryPlist::integer(4, QByteArray(7, '\0') + '\1' + zeros)), QVariant()},
        {"xml unsigned", xmlPlist("<array><integer>18446744073709551614</integer></array>"),
         quint64(-2)},
        {"xml 2^63", xmlPlist("<array><integer>9223372036854775808</integer></array>"),
         quint64(1) << 63},
        {"xml most negative", xmlPlist("<array><integer>-9223372036854775808</integer></array>"),
         std::numeric_limits<qint64>::min()},
        {"xml negative", xmlPlist("<array><integer>-2</integer></array>"), qint64(-2)},
        {"xml hexadecimal", xmlPlist("<array><integer>0x1F</integer></array>"), qint64(31)},
        {"xml spaced", xmlPlist("<array><integer> +42\n</integer></array>"), qint64(42)},
        // libplist would clamp these, read a leading zero as octal, or stop at the letters.
        {"xml past 2^64", xmlPlist("<array><integer>18446744073709551616</integer></array>"),
         QVariant()},
        {"xml below -2^63", xmlPlist("<array><integer>-9223372036854775809</integer></array>"),
         QVariant()},
        {"xml leading zero", xmlPlist("<array><integer>010</integer></array>"), QVariant()},
        {"xml trailing letters", xmlPlist("<array><integer>12abc</integer></array>"), QVariant()},
        {"xml no digits", xmlPlist("<array><integer>-</integer></array>"), QVariant()},
    };
    for (const auto& c : cases) {
        const std::optional<QVariant> value = pl::parse(c.plist);
        if (!c.expected.isValid()) {
            EXPECT_FALSE(value.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(value.has_value()) << c.name;
        const QVariant item = value->toList().value(0);
        EXPECT_EQ(item, c.expected) << c.name << ": " << item.toString().toStdString();
        // Equal numbers of different types compare equal as QVariants, so the signed or unsigned
        // type needs its own check: below 2^63 it must be signed.
        EXPECT_EQ(item.typeId(), c.expected.typeId()) << c.name;
    }

    // Both ends of the signed and of the unsigned range have to survive writing as well as
    // reading.
    const QVariantList extremes{quint64(-1), quint64(1) << 63, std::numeric_limits<qint64>::min(),
                                std::numeric_limits<qint64>::max()};
    const std::optional<QByteArray> xml = pl::toXml(extremes);
    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(pl::parse(*xml), QVariant(extremes));
}

// Texts XML carries unchanged, including characters a careless writer might escape or drop.
TEST(PropertyList, TextsRoundTripThroughXml)
{
    // The second text sits at the edges of what XML allows: U+D7FF and U+E000 enclose the
    // surrogates, and U+FFFD comes just before the forbidden U+FFFE. The last one is a surrogate
    // pair in a QString and must stay whole.
    const QString texts[] = {
        QStringLiteral("tab\tnew line\ncarriage return\r"),
        QStringLiteral("\u0085\u007f\ud7ff\ue000\ufffd"),
        QStringLiteral("\ufeffleading mark"),
        QStringLiteral("astral \U0001F600"),
    };
    for (const QString& text : texts) {
        // The text serves as key and value at once, because both have to be escaped.
        const QVariantMap value{{text, text}};
        const std::optional<QByteArray> xml = pl::toXml(value);
        ASSERT_TRUE(xml.has_value()) << text.toStdString();
        EXPECT_EQ(pl::parse(*xml), QVariant(value)) << text.toStdString();
        // Any XML reader turns a raw carriage return into a line feed.
        EXPECT_FALSE(xml->contains('\r')) << text.toStdString();
    }
}

// Files an earlier writer produced with raw control characters stay readable.
TEST(PropertyList, ReadsRawControlCharactersInXml)
{
    // The literal is split after \x07 because a following b would be taken as another hexadecimal
    // digit. Reading is more lenient than writing here: toXml refuses the same characters.
    const std::optional<QVariant> value = pl::parse(xmlPlist("<string>a\x07"
                                                             "b\x1b</string>"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, QStringLiteral("a\u0007b\u001b"));
}

// Hostile files: every single-byte corruption of a binary file, and of a file sharing references,
// either reads or is refused; run under AddressSanitizer this checks every bound of the reader.
TEST(PropertyList, EveryByteCorruptionReadsOrFails)
{
    // A small file that covers what binary.plist may lack: two keys with one shared value, an
    // array that uses its date twice and shares the key text, a fractional date and a sixteen-byte
    // integer above 2^63.
    BinaryPlist shared;
    shared.add(BinaryPlist::container(0xD, {1, 2, 3, 3}));
    shared.add(BinaryPlist::ascii("key"));
    shared.add(BinaryPlist::ascii("other"));
    shared.add(BinaryPlist::container(0xA, {4, 5, 1, 4}));
    shared.add(BinaryPlist::date(-1.5));
    shared.add(BinaryPlist::integer(4, QByteArray(8, '\0') + QByteArray(8, char(0xEE))));
    for (const QByteArray& original : {fileBytes(dataFile("binary.plist")), shared.bytes()}) {
        // Without an intact starting point the refusals below would prove nothing; this also
        // catches a data file that could not be opened.
        ASSERT_TRUE(pl::parse(original).has_value());
        int refused = 0;
        for (qsizetype at = 0; at < original.size(); ++at) {
            // The masks change the lowest bit, the low half that holds counts and widths, the
            // lowest bit of the kind, the top bit, and the whole byte.
            for (const int flip : {0x01, 0x0F, 0x10, 0x80, 0xFF}) {
                QByteArray corrupt = original;
                corrupt[at] = char(corrupt[at] ^ flip);
                // Either outcome is accepted for a single change, since an altered letter may
                // still read as a valid text; what matters is that the call returns.
                refused += pl::parse(corrupt).has_value() ? 0 : 1;
            }
        }
        EXPECT_GT(refused, 0);
    }
}
