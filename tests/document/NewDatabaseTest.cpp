/*
 * Creates a database package on disk, reads it back and checks its default pick lists, then checks
 * that a folder already in use is refused. The round trip runs from create to read, which yields a
 * store, and on to a context from which the stored values are fetched. The remaining tests compare
 * the XML that TemplateTexts builds for headings and field labels, without any package.
 */
#include "DocumentTestSupport.h"

#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/NewDatabaseContents.h"
#include "document/TemplateTexts.h"
#include "model/core/Object.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// Plain copies of three attributes, so the tests can sort and compare them without going back to
// the model objects.
struct StoredValue {
    qint64 uniqueID;
    QString displayName;
    QString sortName;
};

// The entity's values as the store holds them, in numbering order.
std::vector<StoredValue> storedValues(model::Context& context, const QString& entity)
{
    model::FetchRequest request;
    request.entityName = entity;
    std::vector<StoredValue> values;
    for (model::Object* object : context.fetch(request).objects)
        values.push_back({object->valueForKey(u"UniqueID").toInt(),
                          object->valueForKey(u"DisplayName").toString(),
                          object->valueForKey(u"SortName").toString()});
    // The fetch request asks for no order, so it is made here. The checks on the first and last
    // value of a list depend on it.
    std::sort(values.begin(), values.end(),
              [](const StoredValue& a, const StoredValue& b) { return a.uniqueID < b.uniqueID; });
    return values;
}

// Only the parent comes from freshFolder; Comics.vdxp itself is not made here, because create
// refuses a folder that already holds a file.
QString newPackagePath(const QString& label)
{
    return test::freshFolder(label) + u"/Comics.vdxp"_s;
}

} // namespace

TEST(NewDatabase, OpensAgainWithEveryDefaultPickList)
{
    const QString path = newPackagePath(u"new-database"_s);
    const DatabasePackage package(path);
    const model::SchemaMapping& mapping = documentSchemaMapping();
    {
        // The inner scope ends the preferences used for creation, so the read below fills a new
        // object instead of finding values left over from create.
        DocumentPreferences prefs;
        PackageError error;
        ASSERT_TRUE(package.create(mapping, prefs, BundleInfo::userSeed(), &error))
            << error.message.toStdString() << error.detail.toStdString();
    }
    EXPECT_TRUE(QFileInfo(package.storePath()).isFile());
    EXPECT_TRUE(QFileInfo(package.preferencesPath()).isFile());
    EXPECT_TRUE(QFileInfo(package.imagesPath()).isDir());

    DocumentPreferences prefs;
    PackageError error;
    const std::unique_ptr<model::Store> store =
        package.read(mapping.schema(), prefs, BundleInfo::userSeed(), &error);
    ASSERT_TRUE(store) << error.message.toStdString() << error.detail.toStdString();
    // The context is built on the store and declared after it, so it is destroyed first.
    model::Context context(*store, mapping, model::Context::Role::Main);

    struct Row {
        const char* entity;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // First and last follow UniqueID, not the alphabet: conditions run from "Poor" to "Mint",
    // where an alphabetical list would begin with "Fair".
    const Row rows[] = {
        {"Genre", 8, "Adventure", "War"},
        {"Format", 9, "Album", "Trade Paperback"},
        {"Publisher", 4, "Dark Horse Comics", "Marvel Comics"},
        {"Condition", 8, "Poor", "Mint"},
        {"Frequency", 7, "Bi-Weekly", "Yearly"},
        {"Country", 15, "Australia", "USA"},
        {"Language", 9, "Danish", "Swedish"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entity);
        const std::vector<StoredValue> values =
            storedValues(context, QString::fromLatin1(row.entity));
        // Must stop the test on a mismatch, since front() and back() on an empty vector are
        // undefined.
        ASSERT_EQ(values.size(), row.count);
        EXPECT_EQ(values.front().displayName, QString::fromLatin1(row.first));
        EXPECT_EQ(values.back().displayName, QString::fromLatin1(row.last));
        QSet<qint64> numbers;
        for (const StoredValue& value : values) {
            EXPECT_GT(value.uniqueID, 0) << value.displayName.toStdString();
            numbers.insert(value.uniqueID);
            // Conditions are left out because their sort name carries a grade prefix, as in "094
            // Near Mint", and so differs from the display name.
            if (QLatin1String(row.entity) != QLatin1String("Condition")) {
                EXPECT_EQ(value.sortName, value.displayName);
            }
        }
        // The set drops duplicates: eight genres with one number used twice would leave seven
        // entries.
        EXPECT_EQ(std::size_t(numbers.size()), row.count) << "every value has its own number";
    }

    // The grade prefix orders the conditions from worst to best.
    std::vector<StoredValue> conditions = storedValues(context, u"Condition"_s);
    // The names are compared as text, so the order from worst to best rests on the prefix, not on
    // UniqueID.
    std::sort(conditions.begin(), conditions.end(),
              [](const StoredValue& a, const StoredValue& b) { return a.sortName < b.sortName; });
    QStringList byGrade;
    for (const StoredValue& value : conditions)
        byGrade.append(value.displayName);
    EXPECT_EQ(byGrade, (QStringList{u"Poor"_s, u"Fair"_s, u"Good"_s, u"Very Good"_s, u"Fine"_s,
                                    u"Very Fine"_s, u"Near Mint"_s, u"Mint"_s}));
    // Index 6 is the seventh of the eight conditions, just below "Mint".
    EXPECT_EQ(conditions.at(6).sortName, u"094 Near Mint"_s);
}

TEST(NewDatabase, ARefusedCreationLeavesNothingAndFillsNothing)
{
    // The folder holds a file: the package is refused before anything is made or filled.
    const QString path = newPackagePath(u"refused"_s);
    QDir().mkpath(path);
    ASSERT_TRUE(test::writeBytes(path + u"/keep.txt"_s, "mine"));
    DocumentPreferences prefs;
    PackageError error;
    EXPECT_FALSE(DatabasePackage(path).create(documentSchemaMapping(), prefs,
                                              BundleInfo::userSeed(), &error));
    EXPECT_FALSE(error.message.isEmpty());
    // The filter returns files as well as folders, so a store file or images folder left behind by
    // the refused creation would lengthen the list.
    EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"keep.txt"_s});
}

TEST(TemplateTexts, HeadingLabels)
{
    struct Row {
        QString title;
        QString expected;
    };
    // A null title and an empty one both fall back to "User Defined". A given title replaces that
    // label and is escaped for XML, so "&" becomes "&amp;".
    const Row rows[] = {
        {QString(), u"<field id=\"ttUserDefined\" label=\"User Defined\"/>"_s},
        {u""_s, u"<field id=\"ttUserDefined\" label=\"User Defined\"/>"_s},
        {u"Mine & Yours"_s, u"<field id=\"ttUserDefined\" label=\"Mine &amp; Yours\"/>"_s},
    };
    for (const Row& row : rows) {
        const QString xml = TemplateTexts::localizedTemplateTextXML(row.title);
        EXPECT_TRUE(xml.contains(row.expected)) << xml.toStdString();
        EXPECT_TRUE(xml.startsWith(u"<localizedtemplatetexts><field id=\"ttComicDetails\" "
                                   u"label=\"Comic Details\"/>    <field"_s));
        EXPECT_TRUE(xml.endsWith(
            u"<field id=\"ttStories\" label=\"Stories\"/></localizedtemplatetexts>"_s));
        // The title changes a label but not the number of fields, so the count is the same for
        // each row.
        EXPECT_EQ(xml.count(u"<field "_s), 14);
    }
}

TEST(TemplateTexts, FieldMetadataFollowsTheUsersLabels)
{
    CBComicApplicationDelegate registry;
    registry.init();
    registry.awakeFromNib();
    // The label stored under key 107 comes out in the dfTitle field, as both its name and its
    // label. The neighbouring dfTitleSort field keeps its own text.
    registry.setFieldNameMetadataForKey(u"107"_s, u"Name & Number"_s);
    const QString xml = TemplateTexts::metadataXML(registry);

    EXPECT_TRUE(xml.startsWith(u"<comicmetadata>"_s));
    EXPECT_TRUE(xml.endsWith(u"</comicmetadata>"_s));
    EXPECT_TRUE(xml.contains(
        u"<field name=\"Name &amp; Number\" id=\"dfTitle\" label=\"Name &amp; Number\"/>"_s))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(u"<field name=\"Sort Title\" id=\"dfTitleSort\" "
                             u"label=\"Sort Title\"/>"_s));
    EXPECT_TRUE(xml.endsWith(u"<field name=\"My Rating\" id=\"dfDynRating\" "
                             u"label=\"My Rating\"/>\n</comicmetadata>"_s));
    // Guards against the field being written twice, which contains() would not notice.
    EXPECT_EQ(xml.count(u"id=\"dfInCollectionBit\""_s), 1);
}
