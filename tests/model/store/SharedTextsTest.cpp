// The texts of a whole-table load read through the shared decoder: every text as the store holds
// it (NULL, '', multi-byte, embedded zero bytes, either side of the longest shared length), and
// the short repeated ones decoded once and shared.

#include "model/store/SharedTexts.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace cv::model;

namespace
{

// A real store file holding `rows` in table t (column v), read back whole through one decoder.
class SharedTextsTest : public ::testing::Test
{
protected:
    std::vector<QString> readBack(const std::vector<QString>& rows, std::vector<QString>* plain)
    {
        SqliteDatabase db(m_dir.filePath(QStringLiteral("texts.sqlite")),
                          SqliteDatabase::Mode::ReadWriteCreate);
        db.exec("DROP TABLE IF EXISTS t; CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
        SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)"));
        db.exec("BEGIN");
        for (const QString& text : rows) {
            insert.bind(1, text);
            insert.run();
            insert.reset();
        }
        db.exec("COMMIT");
        SqliteStatement select = db.prepare(QStringLiteral("SELECT v FROM t ORDER BY id"));
        SharedTexts shared;
        std::vector<QString> read;
        while (select.step()) {
            read.push_back(shared.text(select, 0));
            if (plain)
                plain->push_back(select.text(0));
        }
        return read;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SharedTextsTest, EveryTextReadsAsStored)
{
    const QString zeroInside = QStringLiteral("ab") + QChar(0) + QStringLiteral("c");
    // Texts that differ only past a word of bytes, in length, or in an embedded zero byte must
    // never be taken for one another; each appears twice so the second read is a shared one.
    const std::vector<QString> kinds{
        QString(),
        QStringLiteral(""),
        QStringLiteral("1"),
        QStringLiteral("12"),
        QStringLiteral("abcdefgh"),
        QStringLiteral("abcdefgh1"),
        QStringLiteral("abcdefgh2"),
        QStringLiteral("ab"),
        zeroInside,
        QStringLiteral("ab") + QChar(0),
        QStringLiteral("Überfall"),                  // multi-byte
        QStringLiteral("123456789012345"),           // the longest shared length
        QStringLiteral("1234567890123456"),          // one byte past it
        QStringLiteral("éééééééé"),                  // 8 characters, 16 bytes
        QString::fromUtf8("\xF0\x9F\x93\x9A stack"), // outside the basic plane
    };
    std::vector<QString> rows = kinds;
    rows.insert(rows.end(), kinds.begin(), kinds.end());
    std::vector<QString> plain;
    const std::vector<QString> read = readBack(rows, &plain);
    ASSERT_EQ(read.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i], rows[i]);
        EXPECT_EQ(read[i], plain[i]);
        EXPECT_EQ(read[i].isNull(), rows[i].isNull());
    }
}

TEST_F(SharedTextsTest, RepeatedShortTextsShareOneDecodingAcrossManyDistinctOnes)
{
    // Thousands of distinct short texts (past the first table size, so it grows while they are
    // read) with a few repeated ones among them.
    std::vector<QString> rows;
    for (int i = 0; i < 3000; ++i) {
        rows.push_back(QStringLiteral("m%1").arg(i % 12));
        rows.push_back(QStringLiteral("distinct %1").arg(i));
    }
    const std::vector<QString> read = readBack(rows, nullptr);
    ASSERT_EQ(read.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(read[i], rows[i]) << i;
    // Every "m7" read is the one first decoded.
    for (size_t i = 2 * 12; i < read.size(); i += 2)
        ASSERT_EQ(read[i].constData(), read[i % 24].constData()) << i;
}
