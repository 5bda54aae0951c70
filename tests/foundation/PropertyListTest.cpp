#include "foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace pl = cv::PropertyList;

namespace
{

QDateTime utc(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString dataFile(const char* name)
{
    return QStringLiteral(CV_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

QByteArray nestedXmlArrays(int levels)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" +
           QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) +
           "</plist>";
}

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
        appendBigEndian(offsets, quint64(plist.size()), 4);
        if (i + 1 < levels) {
            plist.append(char(0xA1));
            appendBigEndian(plist, quint64(i + 1), 4);
        } else {
            plist.append(char(0xA0));
        }
    }
    const quint64 table = quint64(plist.size());
    plist += offsets + QByteArray(6, '\0') + char(4) + char(4);
    appendBigEndian(plist, quint64(levels), 8);
    appendBigEndian(plist, 0, 8);
    appendBigEndian(plist, table, 8);
    return plist;
}

// binary.plist with one of its texts replaced in place by a two-character UTF-16 text whose
// second character is U+0000; `original` must be at least five bytes long.
QByteArray binaryWithZeroCharacterIn(const QByteArray& original)
{
    QByteArray plist = fileBytes(dataFile("binary.plist"));
    const qsizetype at = plist.indexOf(original);
    plist.replace(at, 5, QByteArray("\x62\x00\x61\x00\x00", 5));
    return plist;
}

} // namespace

TEST(PropertyList, RoundTripOfAllValueTypesIsByteStable)
{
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

    pl::ReadError error = pl::ReadError::Missing;
    const std::optional<QVariant> read = pl::read(path, &error);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(error, pl::ReadError::None);
    EXPECT_EQ(read->toMap(), value);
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
    EXPECT_EQ(prefs.value(QStringLiteral("Empty")), QVariantMap());

    const std::optional<QVariant> binary = pl::read(dataFile("binary.plist"));
    ASSERT_TRUE(binary.has_value());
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
    auto fileWith = [&dir](const char* name, const QByteArray& content) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    };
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
    };
    for (const auto& c : cases) {
        pl::ReadError error = pl::ReadError::None;
        EXPECT_FALSE(pl::read(c.path, &error).has_value()) << c.path.toStdString();
        EXPECT_EQ(error, c.error) << c.path.toStdString();
    }
}

TEST(PropertyList, ReadsNestingAndZeroCharactersWithinReason)
{
    for (const QByteArray& nested : {nestedXmlArrays(100), nestedBinaryArrays(100)}) {
        std::optional<QVariant> value = pl::parse(nested);
        ASSERT_TRUE(value.has_value());
        int levels = 0;
        for (; !value->toList().isEmpty(); ++levels)
            value = value->toList().first();
        EXPECT_EQ(levels, 99);
    }

    const std::optional<QVariant> zeroInText = pl::parse(binaryWithZeroCharacterIn("UComic"));
    ASSERT_TRUE(zeroInText.has_value());
    EXPECT_EQ(zeroInText->toMap().value(QStringLiteral("name")), QString::fromUtf16(u"a\0", 2));
}

// A value the format cannot carry fails the write and leaves the previous file as it was.
TEST(PropertyList, UnwritableValuesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.plist"));
    ASSERT_TRUE(pl::write(path, QVariantMap{{QStringLiteral("kept"), true}}));
    const QByteArray before = fileBytes(path);

    const QVariant unwritable[] = {
        QVariant(),
        QVariant(QPoint(1, 2)),
        QVariantMap{{QStringLiteral("nested"), QVariantList{QVariant()}}},
        utc(2100, 1, 1, 0, 0, 0), // past the format's 32-bit seconds
        QVariant(quint64(-1)),
    };
    for (const QVariant& value : unwritable) {
        EXPECT_FALSE(pl::toXml(value).has_value()) << value.typeName();
        EXPECT_FALSE(pl::write(path, value)) << value.typeName();
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(pl::write(dir.filePath(QStringLiteral("no/such/folder.plist")), true));
}
