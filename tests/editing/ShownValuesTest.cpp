// The values an edit window's fields show for several items: the first item's value and the
// first that differs from it (check boxes taking every non-zero number as on), or the first twice
// when all agree; found in one visit per item, the rows still open read together, and no item
// read once every row has met a difference.

#include "editing/ShownValues.h"
#include "model/core/ClassBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::Value;

// An edited item with a text and a number, writing down which item each read went to.
class Held : public model::Reflectable
{
    CV_REFLECTABLE
public:
    Held(int position, QString name, qint64 count, std::vector<int>& reads)
        : m_position(position)
        , m_name(std::move(name))
        , m_count(count)
        , m_reads(&reads)
    {
    }

    QString name() const
    {
        m_reads->push_back(m_position);
        return m_name;
    }
    qint64 count() const
    {
        m_reads->push_back(m_position);
        return m_count;
    }

private:
    int m_position;
    QString m_name;
    qint64 m_count;
    std::vector<int>* m_reads;
};

const model::ClassInfo& Held::staticClassInfo()
{
    static const auto info = model::ClassBuilder<Held>(u"Held"_s, u"Held"_s)
                                 .derived(u"Name"_s, &Held::name)
                                 .derived(u"Count"_s, &Held::count)
                                 .build();
    return *info;
}

const FieldRow kName{u"Name"_s, FieldControl::TextField, LoadRule::Show, SaveRule::Text};
const FieldRow kCount{u"Count"_s, FieldControl::IntField, LoadRule::Amount, SaveRule::Int};
const FieldRow kBox{u"Count"_s, FieldControl::CheckBox, LoadRule::Box, SaveRule::Box};

struct Case {
    const char* what;
    QStringList names;
    QList<qint64> counts;
    // Per row (name, count, box): the values shown.
    QList<QList<Value>> shown;
    int itemsRead; // how many items, from the first, the walk reads
};

TEST(ShownValues, EachRowShowsItsFirstValueAndTheFirstThatDiffers)
{
    const Value amber(u"Amber"_s);
    const Value bronze(u"Bronze"_s);
    const Case cases[] = {
        {"one item", {u"Amber"_s}, {3}, {{amber}, {Value(qint64(3))}, {Value(qint64(3))}}, 1},
        {"every item agrees",
         {u"Amber"_s, u"Amber"_s, u"Amber"_s, u"Amber"_s},
         {2, 2, 2, 2},
         {{amber, amber}, {Value(qint64(2)), Value(qint64(2))}, {Value(qint64(2)), Value(qint64(2))}},
         4},
        {"a check box shows every number above 0 alike",
         {u"Amber"_s, u"Amber"_s, u"Amber"_s},
         {1, 4, 0},
         {{amber, amber}, {Value(qint64(1)), Value(qint64(4))}, {Value(qint64(1)), Value(qint64(0))}},
         3},
        {"the walk ends once every row differs",
         {u"Amber"_s, u"Amber"_s, u"Bronze"_s, u"Amber"_s, u"Bronze"_s},
         {1, 0, 1, 1, 0},
         {{amber, bronze}, {Value(qint64(1)), Value(qint64(0))}, {Value(qint64(1)), Value(qint64(0))}},
         3},
        {"no items", {}, {}, {{}, {}, {}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> reads;
        std::vector<std::unique_ptr<Held>> owned;
        QList<const Held*> items;
        for (qsizetype i = 0; i < c.names.size(); ++i) {
            owned.push_back(std::make_unique<Held>(int(i), c.names[i], c.counts[i], reads));
            items.append(owned.back().get());
        }
        EXPECT_EQ(ShownValues::of(items, {kName, kCount, kBox}), c.shown);
        // A large selection is walked once: an item's rows are read on its one visit, in the
        // order of the items, however many rows its items share.
        EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
        const int last = reads.empty() ? -1 : reads.back();
        EXPECT_EQ(last + 1, c.itemsRead);
    }
}

} // namespace
} // namespace cv
