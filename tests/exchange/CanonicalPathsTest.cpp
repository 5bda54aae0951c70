#include "document/DocumentTestSupport.h"

#include "exchange/CanonicalPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;

// A folder of images reached in every way a stored path can reach a file: through "./", "..",
// a doubled slash, a linked folder, a link to the file, a chain of links, and a link that leads
// nowhere.
class CanonicalPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = test::freshFolder(u"canonical"_s);
        QDir().mkpath(root + u"/images/sub"_s);
        QDir().mkpath(root + u"/other"_s);
        ASSERT_TRUE(test::writeBytes(root + u"/images/a.jpg"_s, "a"));
        ASSERT_TRUE(test::writeBytes(root + u"/other/alias.jpg"_s, "other"));
        ASSERT_TRUE(QFile::link(root + u"/images"_s, root + u"/linked"_s));
        ASSERT_TRUE(QFile::link(u"a.jpg"_s, root + u"/images/alias.jpg"_s));
        ASSERT_TRUE(QFile::link(u"../images/a.jpg"_s, root + u"/other/b.jpg"_s));
        ASSERT_TRUE(QFile::link(root + u"/other/b.jpg"_s, root + u"/images/chain.jpg"_s));
        ASSERT_TRUE(QFile::link(root + u"/nowhere.jpg"_s, root + u"/images/broken.jpg"_s));
        real = QFileInfo(root).canonicalFilePath();
    }

    QString root; // as made
    QString real; // as the file system resolves it
};

TEST_F(CanonicalPathsTest, EveryWayToAFileGivesTheFileSystemsOwnPath)
{
    struct Case {
        const char* path;     // below the root
        const char* expected; // below the resolved root
    };
    const Case cases[] = {
        {"images/a.jpg", "images/a.jpg"},
        {"images/./a.jpg", "images/a.jpg"},
        {"images/sub/../a.jpg", "images/a.jpg"},
        {"images//a.jpg", "images/a.jpg"},
        {"linked/a.jpg", "images/a.jpg"},
        {"images/alias.jpg", "images/a.jpg"},
        {"linked/alias.jpg", "images/a.jpg"},
        {"other/b.jpg", "images/a.jpg"},
        {"images/chain.jpg", "images/a.jpg"},
        // A name that is a link in one folder is a file of its own in another.
        {"other/alias.jpg", "other/alias.jpg"},
        {"images/sub/..", "images"},
        // A missing file of an existing folder lies in that folder's resolved path.
        {"linked/missing.jpg", "images/missing.jpg"},
    };
    CanonicalPaths canonical;
    for (const Case& c : cases) {
        const QString path = root + u'/' + QLatin1String(c.path);
        const QString expected = real + u'/' + QLatin1String(c.expected);
        EXPECT_EQ(canonical.of(path), expected) << c.path;
        if (QFileInfo::exists(path)) {
            EXPECT_EQ(QFileInfo(path).canonicalFilePath(), expected) << c.path;
        }
    }
}

TEST_F(CanonicalPathsTest, WhatCannotBeResolvedKeepsItsCleanedText)
{
    CanonicalPaths canonical;
    for (const char* path : {"nowhere/x.jpg", "nowhere/../images/x.jpg", "images/broken.jpg"})
        EXPECT_EQ(canonical.of(root + u'/' + QLatin1String(path)),
                  QDir::cleanPath(root + u'/' + QLatin1String(path)))
            << path;
}

TEST_F(CanonicalPathsTest, ARelativePathStartsAtTheWorkingFolder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + u"/other"_s));
    CanonicalPaths canonical;
    const QString relative = canonical.of(u"../linked/alias.jpg"_s);
    const QString plain = canonical.of(u"alias.jpg"_s);
    QDir::setCurrent(before);
    EXPECT_EQ(relative, real + u"/images/a.jpg"_s);
    EXPECT_EQ(plain, real + u"/other/alias.jpg"_s);
}

} // namespace
} // namespace cv::exchange
