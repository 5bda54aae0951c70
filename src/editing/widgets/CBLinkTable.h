#pragma once

#include <QTableWidget>

#include <functional>

namespace cv
{

// A list of web links or file links in the edit window. Dropped data goes to the owner, which
// decides whether it makes a link; everything else about the list is a plain table.
class CBLinkTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit CBLinkTable(QWidget* parent = nullptr);

    // Answers whether the drop is taken.
    void setDropHandler(std::function<bool(const QMimeData&)> handler)
    {
        m_dropHandler = std::move(handler);
    }
    // Whether the owner would take `data` (checked while dragging).
    void setDropTest(std::function<bool(const QMimeData&)> test) { m_dropTest = std::move(test); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepts(const QMimeData* data) const;

    std::function<bool(const QMimeData&)> m_dropHandler;
    std::function<bool(const QMimeData&)> m_dropTest;
};

} // namespace cv
