#include "model/entities/ImageFile.h"

#include "CoverTestSupport.h"

#include "foundation/CBDebugger.h"
#include "model/entities/CoverPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using cv::model::readImageFile;
using cv::test::HomeFolder;

namespace
{

// Switches the support log on for one test and reads what it wrote.
class DebugLog
{
public:
    DebugLog()
    {
        cv::CBDebugger::closeSharedDebugger();
        QFile::remove(cv::CBDebugger::defaultFilePath());
        cv::CBDebugger::enableDebugger(true);
    }
    ~DebugLog()
    {
        cv::CBDebugger::closeSharedDebugger();
        cv::CBDebugger::enableDebugger(false);
        QFile::remove(cv::CBDebugger::defaultFilePath());
    }
    QString text() const
    {
        return QString::fromUtf8(cv::test::readBytes(cv::CBDebugger::defaultFilePath()));
    }
};

} // namespace

TEST(ImageFile, OnlyReadableRegularImageFilesUnderTheCap)
{
    HomeFolder home;
    home.mkdir(QStringLiteral("Images"));
    home.mkdir(QStringLiteral("Elsewhere"));
    home.mkdir(QStringLiteral("Images/folder.jpg"));
    const QByteArray png = cv::test::imageBytes(20, 10);
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("Images/cover.png")), png));
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("Images/cover.jpg")),
                                     cv::test::imageBytes(20, 10, "JPEG")));
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("Elsewhere/secret.png")), png));
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("Images/key.jpg")),
                                     "-----BEGIN OPENSSH PRIVATE KEY-----\n"));
    ASSERT_TRUE(cv::test::writeBytes(home.path(QStringLiteral("Images/empty.jpg")), ""));
    ASSERT_TRUE(QFile::link(home.path(QStringLiteral("Elsewhere/secret.png")),
                            home.path(QStringLiteral("Images/out.jpg"))));
    ASSERT_TRUE(QFile::link(home.path(QStringLiteral("Images/cover.png")),
                            home.path(QStringLiteral("Images/in.jpg"))));
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/zero"), home.path(QStringLiteral("Images/zero.jpg"))));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(home.path(QStringLiteral("Images/pipe.jpg"))).constData(), 0600),
        0);

    const QString images = home.path(QStringLiteral("Images"));
    const struct {
        QString path;
        QString confinedTo;
        qint64 maxSize;
        bool accepted;
    } cases[] = {
        {home.path(QStringLiteral("Images/cover.png")), images, cv::model::kMaxImageFileSize, true},
        {home.tilde(QStringLiteral("Images/cover.jpg")), {}, cv::model::kMaxImageFileSize, true},
        {home.path(QStringLiteral("Images/in.jpg")), images, cv::model::kMaxImageFileSize, true},
        {home.path(QStringLiteral("Images/out.jpg")), {}, cv::model::kMaxImageFileSize, true},
        {home.path(QStringLiteral("Images/out.jpg")), images, cv::model::kMaxImageFileSize, false},
        {home.path(QStringLiteral("Images/cover.png")), images, png.size(), true},
        {home.path(QStringLiteral("Images/cover.png")), images, png.size() - 1, false},
        {QStringLiteral("/dev/zero"), {}, cv::model::kMaxImageFileSize, false},
        {home.path(QStringLiteral("Images/zero.jpg")), {}, cv::model::kMaxImageFileSize, false},
        {home.path(QStringLiteral("Images/pipe.jpg")), {}, cv::model::kMaxImageFileSize, false},
        {home.path(QStringLiteral("Images/folder.jpg")), {}, cv::model::kMaxImageFileSize, false},
        {images, {}, cv::model::kMaxImageFileSize, false},
        {home.path(QStringLiteral("Images/key.jpg")), {}, cv::model::kMaxImageFileSize, false},
        {home.path(QStringLiteral("Images/empty.jpg")), {}, cv::model::kMaxImageFileSize, false},
        {home.path(QStringLiteral("Images/missing.jpg")), {}, cv::model::kMaxImageFileSize, false},
        {QString(), {}, cv::model::kMaxImageFileSize, false},
    };
    int refused = 0;
    DebugLog log;
    for (const auto& c : cases) {
        const auto file = readImageFile(c.path, c.confinedTo, c.maxSize);
        EXPECT_EQ(file.has_value(), c.accepted) << c.path.toStdString();
        if (file) {
            EXPECT_EQ(file->image.size(), QSize(20, 10)) << c.path.toStdString();
            EXPECT_EQ(file->bytes, cv::test::readBytes(cv::model::CoverPaths::expandTilde(c.path)));
        }
        refused += c.accepted ? 0 : 1;
    }
    // Every refusal says why in the support log.
    EXPECT_EQ(log.text().count(QStringLiteral("Image file refused")), refused);
}
