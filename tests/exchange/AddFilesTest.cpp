/*
 * Checks how scanning a folder yields items, and how adding those items creates collectibles with
 * their files linked. The fixture writes five small files, four of them archives, before each
 * test. A subclass of the controller accepts the archives during the scan and records what it is
 * asked to link. Tests scan first, then read the items or their folder groups and pass a chosen
 * item to addItems, while scripted alerts answer its questions.
 */
#include "ExchangeFixture.h"

#include "exchange/CBAddFilesControllerBase.h"
#include "model/entities/CBCollectible.h"
#include "support/ui/ScriptedAlerts.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

// A product layer for the test: comic archives ("*.cbz") become entries titled by their base
// name; linking records each file under the item's notes.
class CbzFiles final : public CBAddFilesControllerBase
{
public:
    using CBAddFilesControllerBase::CBAddFilesControllerBase;
    QMap<model::CBCollectible*, QStringList> linked;

protected:
    // Returning false leaves the file out; an accepted one must be added here. The title keeps
    // everything before the last dot, so "a/vol.1.cbz" would give "vol.1".
    bool checkFolderPath(const QString& relativePath) override
    {
        if (!relativePath.endsWith(u".cbz"))
            return false;
        addItem(QFileInfo(relativePath).completeBaseName(), relativePath);
        return true;
    }
    void linkItem(const CBAddFilesItem& item, model::CBCollectible& collectible) override
    {
        linked[&collectible] << item.filename;
    }
};

class AddFilesTest : public ::testing::Test
{
protected:
    AddFilesTest()
    {
        for (const char* name :
             {"a/one.cbz", "a/two.cbz", "b/three.cbz", "top.cbz", "a/notes.txt"}) {
            const QString path = m_folder + u'/' + QLatin1String(name);
            QDir().mkpath(QFileInfo(path).path());
            test::writeBytes(path, "x");
        }
    }
    QString m_folder = test::freshFolder(u"files"_s);
};

TEST_F(AddFilesTest, TheBaseAcceptsNothing)
{
    ExchangeFixture f;
    test::ScriptedAlerts alerts;
    CBAddFilesControllerBase base(f.context(), f.registry, alerts);
    base.scan(m_folder);
    EXPECT_TRUE(base.items().empty());
}

TEST_F(AddFilesTest, FilesGroupByFolderAndAFolderAddLinksTheWholeGroup)
{
    ExchangeFixture f;
    test::ScriptedAlerts alerts;
    CbzFiles files(f.context(), f.registry, alerts);
    files.scan(m_folder);
    ASSERT_EQ(files.items().size(), 4u);
    EXPECT_EQ(files.items().front().title, u"one"_s);
    QStringList groups;
    for (const CBAddFilesItem& group : files.folderItems())
        groups << group.title + u':' + QString::number(group.children.size());
    groups.sort();
    EXPECT_EQ(groups, (QStringList{u"a:2"_s, u"b:1"_s, QFileInfo(m_folder).fileName() + u":1"_s}));

    // With this off, adding one.cbz alone makes a single collectible titled after its folder, "a",
    // and links both archives of that folder to it.
    files.fromFileName = false;
    const CBAddFilesItem one = files.items().front();
    const auto added = files.addItems({one});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->valueForKey(u"Title").toString(), u"a"_s);
    EXPECT_EQ(files.linked[added[0]], (QStringList{u"a/one.cbz"_s, u"a/two.cbz"_s}));
    EXPECT_FALSE(f.context().hasChanges());
}

TEST_F(AddFilesTest, AnItemAlreadyInTheCollectionIsAddedOnlyWhenTheUserSaysSo)
{
    ExchangeFixture f({u"one"_s});
    // The answers are used in order: 1 declines the first add, 0 accepts the second.
    test::ScriptedAlerts alerts{1, 0};
    CbzFiles files(f.context(), f.registry, alerts);
    files.scan(m_folder);
    const CBAddFilesItem one = files.items().front();
    EXPECT_TRUE(files.addItems({one}).empty());
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked().front().title, u"Already in Collection"_s);
    EXPECT_EQ(alerts.asked().front().message,
              u"This item already exists in your database. Would you like to add it anyway?"_s);
    EXPECT_EQ(files.addItems({one}).size(), 1u);
    // The comic the fixture began with plus the accepted one; the declined attempt created
    // nothing.
    EXPECT_EQ(f.context().count({u"Comic"_s}), 2);
}

} // namespace
} // namespace cv::exchange
