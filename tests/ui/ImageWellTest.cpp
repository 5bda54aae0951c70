/*
 * Exercises two widgets, an image well and a link label, by calling their methods or sending them
 * Qt events, with no user at the screen. Helper functions build the mime data that stands for a
 * drag, a drop or a clipboard, and a recorder supplies the delegate callbacks that note what the
 * well passes on. Each well test installs such a delegate where it needs one, performs a drop,
 * paste, cut or key press, then compares the recorded images, paths and counts with the well's own
 * image. The clipboard is the application's, shared by the tests, so those that read it fill it
 * first.
 */
#include "ui/CBImageView.h"
#include "ui/CBLinkLabel.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace cv
{
namespace
{

// The URLs are built from the path text alone, so the files under /tmp need not exist. The caller
// owns the result.
std::unique_ptr<QMimeData> filesData(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

QImage redSquare()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

std::unique_ptr<QMimeData> pngData()
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to outlive it. Only the encoded
    // PNG is stored, so whoever reads the data must decode it to get a picture.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    redSquare().save(&buffer, "PNG");
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/png"), bytes);
    return data;
}

// Records what the well hands on, answering drops of files with `takeFiles`.
struct Recorder {
    // The callbacks hold a pointer to this recorder, so it must live as long as they can be
    // called. Several delegates made from one recorder share its lists and counts, but each keeps
    // its own takeFiles answer.
    CBImageViewDelegate delegate(bool takeFiles = true)
    {
        CBImageViewDelegate d;
        d.didDroppedData = [this](const QImage& image, CBImageView&) { images.append(image); };
        d.didDroppedFile = [this, takeFiles](const QString& path, CBImageView&) {
            files.append(path);
            return takeFiles;
        };
        d.didCutData = [this](CBImageView&) { ++cuts; };
        d.didDeleteData = [this](CBImageView&) { ++deletes; };
        return d;
    }
    QList<QImage> images;
    QStringList files;
    int cuts = 0;
    int deletes = 0;
};

TEST(ImageWellTest, DragOffersAnOperationByWhatIsCarried)
{
    const auto all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // File endings match without regard to case and even without a dot: "/tmp/coverxjpg" is still
    // offered a link. Two pictures at once are refused, while data of no known kind gets a link.
    const struct {
        const char* name;
        std::unique_ptr<QMimeData> data;
        Qt::DropActions allowed;
        Qt::DropAction expected;
    } cases[] = {
        {"one jpeg, upper-case ending", filesData({"/tmp/cover.JPG"}), all, Qt::LinkAction},
        {"one png", filesData({"/tmp/cover.png"}), all, Qt::LinkAction},
        {"one jpeg with long ending", filesData({"/tmp/cover.jpeg"}), all, Qt::LinkAction},
        {"ending letters only", filesData({"/tmp/coverxjpg"}), all, Qt::LinkAction},
        {"two jpegs", filesData({"/tmp/a.jpg", "/tmp/b.jpg"}), all, Qt::IgnoreAction},
        {"a text file", filesData({"/tmp/notes.txt"}), all, Qt::IgnoreAction},
        {"picture data", pngData(), all, Qt::CopyAction},
        {"nothing we know", std::make_unique<QMimeData>(), all, Qt::LinkAction},
        {"source allows only moving", pngData(), Qt::MoveAction, Qt::IgnoreAction},
    };
    // By reference, because each case owns its mime data through a unique_ptr and cannot be
    // copied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CBImageView::dragOperationFor(*c.data, c.allowed), c.expected);
    }
}

TEST(ImageWellTest, DragEnterEventIsAcceptedOrRefused)
{
    CBImageView well;
    // The event keeps only a bare pointer to the mime data, so this owner must stay alive until
    // the event has been handled.
    const auto jpeg = filesData({"/tmp/cover.jpg"});
    QDragEnterEvent offered(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, jpeg.get(),
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&well, &offered);
    EXPECT_TRUE(offered.isAccepted());
    EXPECT_EQ(offered.dropAction(), Qt::LinkAction);

    const auto text = filesData({"/tmp/notes.txt"});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, text.get(),
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&well, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST(ImageWellTest, DropHandsDataToTheDelegateAndLeavesTheWellAlone)
{
    CBImageView well;
    Recorder recorder;
    well.setDelegate(recorder.delegate());

    EXPECT_TRUE(well.performDrop(*pngData()));
    ASSERT_EQ(recorder.images.size(), 1);
    EXPECT_EQ(recorder.images.first().size(), QSize(8, 8));
    // Dropping does not change what the well shows; putting the picture in is left to the
    // delegate.
    EXPECT_TRUE(well.image().isNull());

    // Unlike the drag check, which ignores two files, performDrop takes them and reports only the
    // last path.
    EXPECT_TRUE(well.performDrop(*filesData({"/tmp/a.png", "/tmp/b.png"})));
    EXPECT_EQ(recorder.files, QStringList{"/tmp/b.png"});

    // The delegate's answer decides a file drop.
    well.setDelegate(recorder.delegate(false));
    EXPECT_FALSE(well.performDrop(*filesData({"/tmp/c.png"})));
    // Data with neither files nor a picture fails even though a delegate is set.
    EXPECT_FALSE(well.performDrop(QMimeData()));

    // A delegate that does not take a kind of input makes that drop fail.
    well.setDelegate({});
    EXPECT_FALSE(well.performDrop(*pngData()));
    EXPECT_FALSE(well.performDrop(*filesData({"/tmp/c.png"})));
    EXPECT_TRUE(well.image().isNull());
}

TEST(ImageWellTest, PastePrefersFilesAndPassesOnlyTheLast)
{
    CBImageView well;
    Recorder recorder;
    well.setDelegate(recorder.delegate());

    auto both = filesData({"/tmp/one.txt", "/tmp/two.pdf"});
    // One object now carries two paths and a picture, so the empty image list below shows that
    // files win. Of the paths, only "/tmp/two.pdf" arrives.
    both->setImageData(redSquare());
    // The clipboard takes ownership, hence release() rather than get().
    QApplication::clipboard()->setMimeData(both.release());
    well.paste();
    EXPECT_EQ(recorder.files, QStringList{"/tmp/two.pdf"});
    EXPECT_TRUE(recorder.images.isEmpty());

    QApplication::clipboard()->setImage(redSquare());
    well.paste();
    EXPECT_EQ(recorder.images.size(), 1);

    QApplication::clipboard()->clear();
    // Pasting from an empty clipboard calls neither callback, so both counts stay at 1.
    well.paste();
    EXPECT_EQ(recorder.images.size(), 1);
    EXPECT_EQ(recorder.files.size(), 1);
}

TEST(ImageWellTest, CutAndDeleteClearTheWellWithOrWithoutADelegate)
{
    // Shared by both passes on purpose: the second, without a delegate, must add nothing to its
    // counts.
    Recorder recorder;
    for (bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate ? "delegate" : "no delegate");
        CBImageView well;
        if (withDelegate)
            well.setDelegate(recorder.delegate());
        well.setImage(redSquare());
        well.cut();
        EXPECT_TRUE(well.image().isNull());
        // Cutting leaves the picture on the clipboard before the well is emptied.
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(8, 8));

        well.setImage(redSquare());
        well.show();
        well.setFocus();
        QTest::keyClick(&well, Qt::Key_Delete);
        EXPECT_TRUE(well.image().isNull());
    }
    // One cut and one delete, both from the first pass; the key press is not also counted as a
    // cut.
    EXPECT_EQ(recorder.cuts, 1);
    EXPECT_EQ(recorder.deletes, 1);
}

TEST(LinkLabelTest, SingleClickSendsOneActionAndADoubleClickNoSecond)
{
    CBLinkLabel label(QStringLiteral("More info"));
    label.show();
    QSignalSpy clicked(&label, &CBLinkLabel::clicked);

    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 1);
    // The signal carries the label itself, so one slot can serve several labels.
    EXPECT_EQ(clicked.first().first().value<CBLinkLabel*>(), &label);

    // A double click as widgets receive it: its first click acts, its second does not.
    const QPointF at(label.rect().center());
    // The button that caused the event is the left one throughout, but the set of buttons still
    // held is empty on release, as Qt reports it.
    const auto send = [&](QEvent::Type type) {
        QMouseEvent event(type, at, label.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &event);
    };
    for (QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        send(type);
    // The count goes from 1 to 2: the whole sequence of two presses, a double click and two
    // releases adds a single action.
    EXPECT_EQ(clicked.size(), 2);

    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(clicked.size(), 2);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace cv
