#include "model/core/TextsByIdentity.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>
#include <vector>

namespace cv::model
{
namespace
{

using namespace Qt::StringLiterals;
using List = std::vector<std::pair<QString, QString>>;

// What the table remembers for a list in these tests: its words, one a line.
QString wordsOf(const List& list)
{
    QStringList words;
    for (const auto& [first, second] : list)
        words << first + u'=' + second;
    return words.join(u'\n');
}

auto piecesOf()
{
    return [](const std::pair<QString, QString>& p) {
        return std::pair<const QString&, const QString&>(p.first, p.second);
    };
}

// The words the table gives for `list`, or works out as its caller does the first time; counts
// the lists it had to make.
QString lookUp(TextsByIdentity<QString>& table, const List& list, int& made)
{
    const QString* known = table.find(list, piecesOf(), [&] {
        ++made;
        return wordsOf(list);
    });
    return known ? *known : wordsOf(list);
}

// Items holding the very same texts: the list is made once, the second time it is met, and found
// by its texts' addresses from then on.
TEST(TextsByIdentityTest, TheVerySameTextsAreWorkedOnce)
{
    TextsByIdentity<QString> table;
    const List list{{u"UDFxabc"_s, u"12"_s}, {u"UDFxdef"_s, u"Box A"_s}};
    int made = 0;
    for (int item = 0; item < 100; ++item) {
        const List held = list; // each item holds copies sharing the same texts
        ASSERT_EQ(lookUp(table, held, made), wordsOf(list)) << "item " << item;
    }
    EXPECT_EQ(made, 1);
}

// Lists met one after the other, each checked against its own words: copies of the same words
// at other addresses, the same texts in another order, texts changed after they were met, and
// empty and null texts are never taken for one another.
TEST(TextsByIdentityTest, NoListIsTakenForAnother)
{
    QString key = u"UDFxabc"_s;
    QString stored = u"12"_s;
    QString other = u"13"_s;
    const List first{{key, stored}, {u"UDFxdef"_s, other}};
    const List swapped{{u"UDFxdef"_s, other}, {key, stored}};
    QString changed = stored;
    changed[0] = u'9'; // detached: the table's copy keeps "12"
    const List afterChange{{key, changed}, {u"UDFxdef"_s, other}};
    const List copies{{QString(key.constData(), key.size()), QString(stored.constData(), 2)},
                      {u"UDFxdef"_s, other}};
    const List empty{{key, u""_s}};
    const List null{{key, QString()}};
    const List shorter{{key, stored}};
    const std::vector<const List*> order{&first,  &first,   &swapped, &first, &afterChange,
                                         &copies, &copies,  &empty,   &null,  &empty,
                                         &null,   &shorter, &first,   &shorter};
    TextsByIdentity<QString> table;
    int made = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(lookUp(table, *order[i], made), wordsOf(*order[i])) << "list " << i;
}

} // namespace
} // namespace cv::model
