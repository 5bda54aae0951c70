#pragma once

#include <QFrame>
#include <QImage>

#include <functional>

class QMimeData;

namespace cv
{

class CBImageView;

// What an image well tells its owner. The well never changes its own picture on a drop or paste:
// the owner decides whether to copy, link or store it and then sets the picture. An empty handler
// means the owner does not take that kind of input; a drop of that kind then fails.
struct CBImageViewDelegate {
    // Picture data was dropped or pasted.
    std::function<void(const QImage& image, CBImageView& view)> didDroppedData;
    // A file was dropped or pasted; answers whether it was taken (used for drops).
    std::function<bool(const QString& path, CBImageView& view)> didDroppedFile;
    // The user cut, or deleted, the picture; the well clears itself afterwards either way.
    std::function<void(CBImageView& view)> didCutData;
    std::function<void(CBImageView& view)> didDeleteData;
};

// The image well of cover and picture fields: shows a picture scaled to fit, and takes dropped or
// pasted pictures and dropped JPEG or PNG files for its owner.
class CBImageView : public QFrame
{
    Q_OBJECT
public:
    explicit CBImageView(QWidget* parent = nullptr);

    void setDelegate(CBImageViewDelegate delegate) { m_delegate = std::move(delegate); }
    const CBImageViewDelegate& delegate() const { return m_delegate; }

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    // The drop operation offered for a drag carrying `data` from a source that allows `allowed`:
    // a copy for picture data, a link for one file whose name ends in jpg, jpeg or png, none for
    // anything else among pictures and files, and a link when neither is present (the drop then
    // finds nothing and fails).
    static Qt::DropAction dragOperationFor(const QMimeData& data, Qt::DropActions allowed);

    // Hands dropped data to the delegate; answers whether the drop succeeded.
    bool performDrop(const QMimeData& data);

public slots:
    // Edit actions; paste reads the clipboard, cut copies the picture to it.
    void cut();
    void copy();
    void paste();
    void deleteImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void acceptDrag(QDropEvent* event);

    CBImageViewDelegate m_delegate;
    QImage m_image;
};

} // namespace cv
