/*
 * Describes the test's stored classes to the model's reflection layer and fills the fake
 * environment with folder rows. The key paths in the rows are looked up by name among the
 * attributes, derived values and relationships registered here, so a name changed on one side must
 * change on the other. Each class description is built on first use and then kept, and a subclass
 * asks for its base's description while building its own, so no set-up order is needed.
 */
#include "FolderTreeFixture.h"

#include "model/core/ClassBuilder.h"
#include "model/core/ClassRegistry.h"

namespace cv::foldertest
{

using namespace cv::model;

// The same method is registered as both sortString and theSortName, because the Series row sorts
// by the first name and the other rows by the second.
const ClassInfo& TreeValue::staticClassInfo()
{
    static const auto info =
        ClassBuilder<TreeValue>(QStringLiteral("TreeValue"), QStringLiteral("TreeValue"))
            .abstract()
            .attr(QStringLiteral("UniqueID"), &TreeValue::m_uniqueId)
            .attr(QStringLiteral("DisplayName"), &TreeValue::m_displayName)
            .attr(QStringLiteral("SortName"), &TreeValue::m_sortName)
            .derived(QStringLiteral("titleString"), &TreeValue::titleString)
            .derived(QStringLiteral("sortString"), &TreeValue::sortString)
            .derived(QStringLiteral("theSortName"), &TreeValue::sortString)
            .build();
    return *info;
}

// The entity name is also passed as the inverse of the to-many, so it must equal the name of the
// matching to-one in TreeComic: "Series" or "Publisher".
template <class T>
static std::unique_ptr<const ClassInfo> valueClass(const char* entity)
{
    return ClassBuilder<T>(QString::fromLatin1(entity), QString::fromLatin1(entity),
                           &TreeValue::staticClassInfo())
        .toMany(QStringLiteral("BaseBookCollectibles"), &T::m_books, QStringLiteral("Comic"),
                QString::fromLatin1(entity))
        .build();
}

const ClassInfo& TreeSeries::staticClassInfo()
{
    static const auto info = valueClass<TreeSeries>("Series");
    return *info;
}

const ClassInfo& TreePublisher::staticClassInfo()
{
    static const auto info = valueClass<TreePublisher>("Publisher");
    return *info;
}

// The entity is "Comic" although the class is TreeComic; inserts and the environment's
// collectibleEntityName use the entity name. Both to-one relationships name BaseBookCollectibles
// as inverse, matching valueClass.
const ClassInfo& TreeComic::staticClassInfo()
{
    static const auto info =
        ClassBuilder<TreeComic>(QStringLiteral("TreeComic"), QStringLiteral("Comic"))
            .attr(QStringLiteral("UniqueID"), &TreeComic::m_uniqueId)
            .attr(QStringLiteral("Title"), &TreeComic::m_title)
            .attr(QStringLiteral("CollectionStatus"), &TreeComic::m_collectionStatus)
            .attr(QStringLiteral("SearchText"), &TreeComic::m_searchText)
            .toOne(QStringLiteral("Series"), &TreeComic::m_series, QStringLiteral("Series"),
                   QStringLiteral("BaseBookCollectibles"))
            .toOne(QStringLiteral("Publisher"), &TreeComic::m_publisher,
                   QStringLiteral("Publisher"), QStringLiteral("BaseBookCollectibles"))
            .build();
    return *info;
}

// The registry refers to descriptions that are static in their functions, so the pointers stay
// valid for as long as tests use them.
const ClassRegistry& treeRegistry()
{
    static const ClassRegistry registry{
        &TreeValue::staticClassInfo(), &TreeSeries::staticClassInfo(),
        &TreePublisher::staticClassInfo(), &TreeComic::staticClassInfo()};
    return registry;
}

namespace
{

// Fills the parts that differ between rows; the collectibles path is the same for all. Leaving out
// firstLetter gives a row that groups by value and not by letter.
CBFolderMetadata row(QString key, QString title, QString sort, QString lookup, QString unfoldered,
                     QString firstLetter = {})
{
    CBFolderMetadata r;
    r.displayName = std::move(key);
    r.folderTitleKeyPath = std::move(title);
    r.sortKeyPath = std::move(sort);
    r.lookupItemsKeyPath = std::move(lookup);
    r.collectiblesKeyPath = QStringLiteral("BaseBookCollectibles");
    r.unfolderedPredicate = std::move(unfoldered);
    r.firstLetterObject = std::move(firstLetter);
    return r;
}

} // namespace

// The comic product's rows for these three keys.
FakeFolderEnvironment::FakeFolderEnvironment()
{
    rows.insert(QStringLiteral("Series"),
                row(QStringLiteral("Series"), QStringLiteral("titleString"),
                    QStringLiteral("sortString"), QStringLiteral("Series"),
                    QStringLiteral("Series == nil")));
    // Looks up the same Series relationship as the row above. What makes it group by letter is the
    // last argument, the firstLetterObject.
    rows.insert(QStringLiteral("Series First Letter"),
                row(QStringLiteral("Series First Letter"), QStringLiteral("DisplayName"),
                    QStringLiteral("theSortName"), QStringLiteral("Series"),
                    QStringLiteral("Series == nil"), QStringLiteral("CBFirstLetter")));
    rows.insert(QStringLiteral("Publisher"),
                row(QStringLiteral("Publisher"), QStringLiteral("DisplayName"),
                    QStringLiteral("theSortName"), QStringLiteral("Publisher"),
                    QStringLiteral("Publisher == nil")));
    // Folders sort ascending unless a test sets this to 0.
    defaults.insert(QLatin1String(kPreferencesFoldersAsc), 1);
}

} // namespace cv::foldertest
