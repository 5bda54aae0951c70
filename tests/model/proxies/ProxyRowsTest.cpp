// The document's proxy lists, made by class name from the proxy rows of the field tables.

#include "ProxyFixture.h"

#include "model/proxies/ProxyClasses.h"
#include "registry/ComicRows.h"

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

class ProxyRowsTest : public cv::test::ProxyFixture
{
};

TEST_F(ProxyRowsTest, EachRowListsOneProxyOfItsClassPerValueInNameOrder)
{
    // The names are made out of order, so the sorted list expected below cannot come from the
    // order of insertion. Genres and tags get the same three, so one expectation serves each row.
    for (const QString& name : {u"Western"_s, u"Crime"_s, u"Horror"_s}) {
        named(u"Genre"_s, name);
        named(u"Tag"_s, name);
    }
    for (const cv::CBProxyMetadata& row : cv::comic::proxyRows()) {
        SCOPED_TRACE(row.proxyKey.toStdString());
        const ProxyList proxies = proxiesForRow(row, main());
        QStringList names;
        for (const auto& proxy : proxies) {
            EXPECT_EQ(proxy->classInfo().className(), row.proxyClassName);
            // These lists belong to the whole document, so the proxies stand for values without
            // any comics.
            EXPECT_TRUE(proxy->managedCollectibles().isEmpty());
            EXPECT_EQ(proxy->lastManagedItem()->entityName(), row.entityName);
            // displayKey is read from the proxy, which has the record's value once it is prepared.
            proxy->prepareItemForBeginEdit();
            names << proxy->valueForKey(row.displayKey).toString();
        }
        EXPECT_EQ(names, QStringList({u"Crime"_s, u"Horror"_s, u"Western"_s}));
    }
}

TEST_F(ProxyRowsTest, ATypedValueFindsItsObjectOnce)
{
    const cv::CBProxyMetadata row = cv::comic::proxyRows().front();
    Object* crime = named(row.entityName, u"Crime"_s);
    ProxyList proxies;
    CBProxyItem* made = proxyForTypedValue(proxies, row, u"Crime"_s, main());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->lastManagedItem(), crime);
    // The second call finds the proxy that the first one added to the list, so typing a value
    // again makes no duplicate.
    EXPECT_EQ(proxyForTypedValue(proxies, row, u"Crime"_s, main()), made);
    EXPECT_EQ(proxies.size(), 1u);
    EXPECT_EQ(proxyForTypedValue(proxies, row, u"Nothing"_s, main()), nullptr);
    // Only the class name differs from the working row, so the empty list is due to the class and
    // not to missing records.
    cv::CBProxyMetadata unknown = row;
    unknown.proxyClassName = u"CBNoSuchProxy"_s;
    EXPECT_TRUE(proxiesForRow(unknown, main()).empty());
}

} // namespace
