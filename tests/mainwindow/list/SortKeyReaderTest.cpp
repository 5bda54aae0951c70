// A list sorted by a key path through shared objects ("Series.sortString") reads the shared
// object's key once per object, and orders the rows as reading it per row would.

#include "mainwindow/list/ItemListModel.h"
#include "support/heap/HeapBlocks.h"
#include "model/core/ClassBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cv::mainwindow::test
{

namespace
{

// A shared value such as a series: its label is derived, and counts how often it was read.
class Owner : public model::Object
{
    CV_REFLECTABLE
public:
    QString label() const
    {
        ++reads;
        return m_name;
    }

    QString m_name;
    mutable int reads = 0;
};

// A row such as a comic, pointing at one owner or none.
class Row : public model::Object
{
    CV_REFLECTABLE
public:
    model::Value owner() const
    {
        return m_owner ? model::Value(static_cast<model::Reflectable*>(m_owner)) : model::Value();
    }

    Owner* m_owner = nullptr;
    qint64 m_uniqueId = 0;
};

const model::ClassInfo& Owner::staticClassInfo()
{
    static const auto info =
        model::ClassBuilder<Owner>(QStringLiteral("SortOwner"), QStringLiteral("SortOwner"))
            .derived(QStringLiteral("label"), &Owner::label)
            .build();
    return *info;
}

const model::ClassInfo& Row::staticClassInfo()
{
    static const auto info =
        model::ClassBuilder<Row>(QStringLiteral("SortRow"), QStringLiteral("SortRow"))
            .derived(QStringLiteral("Owner"), &Row::owner)
            .attr(QStringLiteral("UniqueID"), &Row::m_uniqueId)
            .build();
    return *info;
}

struct Rows {
    std::vector<std::unique_ptr<Owner>> owners;
    std::vector<std::unique_ptr<Row>> rows;
    model::ObjectList list;
};

// `count` rows over three owners; every seventh row has no owner.
Rows rowsOverThreeOwners(int count)
{
    Rows made;
    for (const char* name : {"Cyan", "Amber", "Bronze"}) {
        made.owners.push_back(std::make_unique<Owner>());
        made.owners.back()->m_name = QString::fromLatin1(name);
    }
    for (int i = 0; i < count; ++i) {
        made.rows.push_back(std::make_unique<Row>());
        made.rows.back()->m_owner = i % 7 == 0 ? nullptr : made.owners[size_t(i % 3)].get();
        made.rows.back()->m_uniqueId = i + 1;
        made.list.push_back(made.rows.back().get());
    }
    return made;
}

} // namespace

TEST(ItemListModel, SortThroughSharedObjectsReadsEachObjectsKeyOnce)
{
    constexpr int kRows = 600;
    // Every seventh row has no owner: those come first in either direction.
    const Rows made = rowsOverThreeOwners(kRows);
    const auto& owners = made.owners;
    const model::ObjectList& list = made.list;

    struct Case {
        const char* path;
        bool ascending;
        QStringList order; // the owners' names in the order the sorted rows meet them
    };
    const Case cases[] = {
        {"Owner.label", true, {QString(), u"Amber"_qs, u"Bronze"_qs, u"Cyan"_qs}},
        {"Owner.label", false, {QString(), u"Cyan"_qs, u"Bronze"_qs, u"Amber"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(QLatin1String(c.path)).arg(c.ascending).toStdString());
        for (const auto& owner : owners)
            owner->reads = 0;
        const model::ObjectList sorted = ItemListModel::sorted(
            list, {SortField{QString::fromLatin1(c.path),
                             SortKey{model::Comparator::CaseInsensitiveCompare, c.ascending}}});
        ASSERT_EQ(sorted.size(), kRows);
        QStringList met;
        for (const model::Reflectable* row : sorted) {
            const Owner* owner = static_cast<const Row*>(row)->m_owner;
            const QString name = owner ? owner->m_name : QString();
            if (met.isEmpty() || met.back() != name || met.back().isNull() != name.isNull())
                met.push_back(name);
        }
        EXPECT_EQ(met, c.order);
        for (const auto& owner : owners)
            EXPECT_EQ(owner->reads, 1) << owner->m_name.toStdString();
    }
}

// The list's sort of a whole collection reads a key or two per row: those keys live in the rows
// the sort builds, so sorting a hundred thousand items makes no heap block per item.
TEST(ItemListModel, SortOfManyRowsMakesNoHeapBlockPerRow)
{
    constexpr int kRows = 2000;
    const Rows made = rowsOverThreeOwners(kRows);
    const std::vector<SortField> fields{
        SortField{QStringLiteral("Owner.label"), SortKey{model::Comparator::Compare, true}},
        SortField{QStringLiteral("UniqueID"), SortKey{model::Comparator::Compare, false}}};
    const auto before = cv::test::heapBlocksMadeByThisThread();
    if (!before)
        GTEST_SKIP() << "the heap's blocks are not counted in this build";
    const model::ObjectList sorted = ItemListModel::sorted(made.list, fields);
    const std::size_t blocks = *cv::test::heapBlocksMadeByThisThread() - *before;
    ASSERT_EQ(sorted.size(), kRows);
    EXPECT_EQ(static_cast<const Row*>(sorted.back())->m_owner->m_name, u"Cyan");
    EXPECT_LT(blocks, std::size_t(kRows / 10));
}

} // namespace cv::mainwindow::test
