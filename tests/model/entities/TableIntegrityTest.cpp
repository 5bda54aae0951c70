// Every name the comic product's field tables hold resolves against the model's classes.

#include "EntityStoreFixture.h"

#include "folders/FolderClasses.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBSeries.h"
#include "model/entities/EntityRegistry.h"
#include "model/entities/TableLinker.h"
#include "model/proxies/ProxyClasses.h"
#include "registry/CBComicApplicationDelegate.h"
#include "registry/ComicRows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace cv::model;

namespace
{

// Names the tables use whose receivers other work delivers (persons, pick-list values, loans,
// the readers of online replies), kept beside this test.
QSet<QString> pendingNames();

// Links the whole set of comic tables once, for the tests that look at the result. The linker gets
// its receivers, layer classes and list row classes first, and only then do the tables of metadata
// run through it, since a row naming a class the linker does not know counts as a failure.
struct Linked {
    Linked()
    {
        // The query types a parsing row serves tell its reader; they come from the product.
        cv::CBComicApplicationDelegate rows;
        // This delegate has no linker set and is filled only so that comicXmlReceivers can read
        // its rows; it is gone when the constructor ends.
        rows.init();
        linker = std::make_unique<TableLinker>(entityRegistry(), QStringLiteral("Comic"),
                                               comicOutsideClasses(), comicXmlReceivers(rows));
        linker->addLayerClasses(proxyClasses());
        linker->addLayerClasses(cv::folderClasses());
        linker->setListRowClasses(comicListRowClasses());
        // metadata gets a plain pointer while Linked keeps the ownership. It has to be set before
        // init() and awakeFromNib() for the tables to meet the linker.
        metadata.setMetadataLinker(linker.get());
        metadata.init();
        metadata.awakeFromNib();
    }
    // Declared before metadata, so it is destroyed after it and the pointer metadata holds stays
    // valid to the end.
    std::unique_ptr<TableLinker> linker;
    cv::CBComicApplicationDelegate metadata;
};

// Builds the text that is compared with the lines of the pending list. A failure in table T gives:
// T row "Broken", dropSelector: "updateNobody:". The reason is left out, so a line still matches
// when only the reason changes. The four parts go in with one arg() call, so a percent sign inside
// a name is not taken for a placeholder.
QString withoutReason(const TableLinker::Failure& f)
{
    return QStringLiteral("%1 row \"%2\", %3: \"%4\"").arg(f.table, f.rowKey, f.cell, f.name);
}

// Compares the failures with the pending list in both directions: a failure that is not listed
// fails the test, and so does a listed name that no longer fails.
TEST(TableIntegrity, EveryNameOfEveryRowResolves)
{
    Linked linked;
    EXPECT_EQ(linked.linker->linkedTables().size(), 14)
        << linked.linker->linkedTables().join(u' ').toStdString();
    // A floor, so that the test cannot pass because hardly any name was looked up.
    EXPECT_GT(linked.linker->resolvedCount(), 1000);
    QSet<QString> failing;
    for (const TableLinker::Failure& f : linked.linker->failures()) {
        // Pending failures are collected too, as the loop below looks for each listed name among
        // them.
        failing.insert(withoutReason(f));
        if (!pendingNames().contains(withoutReason(f)))
            ADD_FAILURE() << f.describe().toStdString();
    }
    for (const QString& pending : pendingNames())
        EXPECT_TRUE(failing.contains(pending))
            << pending.toStdString() << " resolves now: take it off the pending list";
}

// The row's class name and its entity are resolved together: CBLookupItemComic with the entity
// Series gives CBSeries, the class of the entity.
TEST(TableIntegrity, SectionSeriesRowResolvesToTheSeriesClass)
{
    Linked linked;
    const ClassInfo* c =
        linked.linker->classFor(QStringLiteral("CBLookupItemComic"), QStringLiteral("Series"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->className(), QStringLiteral("CBSeries"));
    // A class name that fits neither the entity nor its family does not resolve.
    EXPECT_EQ(linked.linker->classFor(QStringLiteral("CBCreditPerson"), QStringLiteral("Series")),
              nullptr);
    EXPECT_NE(linked.linker->keyPath(QStringLiteral("Characters.CharacterPerson")), nullptr);
}

// Breaks three cells of one row in different ways: a misspelt key path, a predicate without its
// right side and a selector no class answers. The class and entity names are good and must not be
// reported.
TEST(TableIntegrity, UnresolvedNamesFailWithTheirRowKey)
{
    TableLinker linker(entityRegistry(), QStringLiteral("Comic"), comicOutsideClasses());
    cv::CBFolderMetadata row;
    row.displayName = QStringLiteral("Broken");
    row.className = QStringLiteral("CBSeries");
    row.entityName = QStringLiteral("Series");
    row.folderTitleKeyPath = QStringLiteral("DisplayNmae");
    row.unfolderedPredicate = QStringLiteral("Series ==");
    row.dropSelector = QStringLiteral("updateNobody:");
    // link() takes a span, so a single row is passed as a pointer and a length of one.
    linker.link(std::span<const cv::CBFolderMetadata>(&row, 1));
    QStringList cells;
    for (const auto& f : linker.failures()) {
        EXPECT_EQ(f.rowKey, QStringLiteral("Broken"));
        cells << f.cell;
    }
    // The list is compared in order, so the linker has to report the cells of a row in this
    // sequence.
    EXPECT_EQ(cells, (QStringList{"folderTitleKeyPath", "unfolderedPredicate", "dropSelector"}));
}

TEST(TableIntegrity, NamesOutsideTheItemResolveOnTheClassesThatAnswerThem)
{
    cv::CBComicApplicationDelegate rows;
    rows.init();
    // The parsing row no query type reads lies among the persons' rows.
    EXPECT_EQ(comicXmlReceivers(rows).value(QStringLiteral("addSortName")),
              QStringLiteral("CBCharacterPerson"));
    EXPECT_EQ(comicXmlReceivers(rows).value(QStringLiteral("addDisplayName")),
              QStringLiteral("CBCharacterPerson"));
    EXPECT_FALSE(comicXmlReceivers(rows).contains(QStringLiteral("addUserDefinedValues")));

    // A column resolves on the item, a folder row or a section; one that none answers fails.
    TableLinker linker(entityRegistry(), QStringLiteral("Comic"), comicOutsideClasses());
    // FolderCount resolves through the classes added here and on the next line, so both come
    // before link().
    linker.addLayerClasses(cv::folderClasses());
    linker.setListRowClasses(comicListRowClasses());
    std::vector<cv::CBTableColumnMetadata> columns(3);
    // The first column names its path in the binding cell and the second in the sort cell, so both
    // cells are covered. The cells left empty must not count as failures.
    columns[0].columnKey = QStringLiteral("StartPage");
    columns[0].columnBindingKeyPath = QStringLiteral("StartPage");
    columns[1].columnKey = QStringLiteral("FolderCount");
    columns[1].columnSortKeyPath = QStringLiteral("folderCount");
    columns[2].columnKey = QStringLiteral("Broken");
    columns[2].columnBindingKeyPath = QStringLiteral("folderCont");
    linker.link(std::span<const cv::CBTableColumnMetadata>(columns));
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(linker.failures().size(), 1u);
    EXPECT_EQ(linker.failures().front().rowKey, QStringLiteral("Broken"));
    EXPECT_NE(linker.keyPath(QStringLiteral("StartPage")), nullptr);
}

TEST(TableIntegrity, ProxyRowsNameProxyClasses)
{
    // Without the proxies' layer the rows' classes are unknown; with it each names a class that
    // makes a proxy.
    TableLinker bare(entityRegistry(), QStringLiteral("Comic"), comicOutsideClasses());
    // Kept in a variable because both spans and the loop at the end view the same rows.
    const std::vector<cv::CBProxyMetadata> rows = cv::comic::proxyRows();
    bare.link(std::span<const cv::CBProxyMetadata>(rows));
    // One failure for each row: without the layer no row's class is found.
    EXPECT_EQ(bare.failures().size(), rows.size());
    TableLinker linked(entityRegistry(), QStringLiteral("Comic"), comicOutsideClasses());
    linked.addLayerClasses(proxyClasses());
    linked.link(std::span<const cv::CBProxyMetadata>(rows));
    EXPECT_TRUE(linked.failures().empty());
    for (const cv::CBProxyMetadata& row : rows)
        EXPECT_NE(newProxy(row.proxyClassName), nullptr) << row.proxyKey.toStdString();
}

// The comic gets a series and a writer first, so that predicates reaching through these relations
// have objects to work on. For the table's rows the test asks only that the text parses and can be
// evaluated; the result is dropped. The two checks at the end look at results.
TEST(TableIntegrity, EveryFolderPredicateEvaluatesOnAFixtureComic)
{
    cv::test::EntityStoreFixture fixture;
    Context& context = fixture.main();
    auto* comic =
        dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context));
    comic->setValueForKey(u"Series",
                          Value(static_cast<Reflectable*>(CBItem::objectWithEntityNameAndProperty(
                              QStringLiteral("Series"), QStringLiteral("DisplayName"),
                              Value(QStringLiteral("S")), context))));
    auto* person = CBItem::objectWithEntityNameAndProperty(QStringLiteral("CreditPerson"),
                                                           QStringLiteral("DisplayName"),
                                                           Value(QStringLiteral("P")), context);
    // Gives the comic a credit for this person whose RoleID is 1, which the last two checks depend
    // on.
    comic->updateWriter(dynamic_cast<CBCreditPerson*>(person));
    for (const cv::CBFolderMetadata& row : cv::comic::folderRows()) {
        if (!row.unfolderedPredicate.isEmpty()) {
            const Predicate unfoldered = Predicate::parse(row.unfolderedPredicate);
            EXPECT_TRUE(unfoldered.isValid()) << row.displayName.toStdString();
            (void)unfoldered.evaluate(*comic);
        }
        // A preFilter is evaluated on the person, while the unfoldered predicate above is
        // evaluated on the comic.
        if (!row.preFilter.isEmpty()) {
            const Predicate pre = Predicate::parse(row.preFilter);
            EXPECT_TRUE(pre.isValid()) << row.displayName.toStdString();
            (void)pre.evaluate(*person);
        }
    }
    // The writer folder's filters see the credit just made.
    EXPECT_TRUE(Predicate::parse(u"ANY Creator.RoleID == 1").evaluate(*person));
    // False because the writer's credit has RoleID 1, so not all credits differ from 1.
    EXPECT_FALSE(Predicate::parse(u"ALL Creators.RoleID != 1").evaluate(*comic));
}

QSet<QString> pendingNames()
{
    QFile file(QStringLiteral(CV_TEST_DATA_DIR "/TableIntegrityPending.txt"));
    // An unreadable file must not pass for an empty list. The sentence returned matches no
    // failure, so EveryNameOfEveryRowResolves fails and prints it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("the pending list in the test data cannot be read")};
    QSet<QString> names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Skips comment lines and the empty piece after the last line break. Lines are not
        // trimmed, so each must match the text from withoutReason exactly.
        if (!line.isEmpty() && !line.startsWith(u'#'))
            names.insert(line);
    }
    return names;
}

} // namespace
