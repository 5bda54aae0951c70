#pragma once

#include <QStringListModel>

namespace cv::document
{

class UserDefaults;

// A list of lower-case words kept in one user default (the leading articles that sorting
// ignores, the words that capitalisation leaves alone), as the preferences pages edit it: words
// are added from an entry field and rows are dragged to a new place. Every change is stored at
// once.
class PrefWordListModel : public QStringListModel
{
    Q_OBJECT
public:
    // What adding a typed word did, and the text the entry field shows afterwards.
    struct AddResult {
        bool added = false;
        QString fieldText;
    };

    // `tag` tells the lists of one window apart in drags.
    PrefWordListModel(UserDefaults& defaults, QString key, int tag, QObject* parent = nullptr);

    const QString& key() const { return m_key; }

    // Trims blanks and line ends, lower-cases and appends the word. An empty word, or one the
    // list holds already, is not added and the field keeps the trimmed text.
    AddResult addWord(const QString& typed);

    // Moves the last of `draggedRows` to sit above `dropRow` (the row count drops at the end).
    // Only one row moves, even when several were dragged.
    void moveDraggedRows(const QList<int>& draggedRows, int dropRow);

    // The private drag type of the list with `tag`.
    static QString dragType(int tag);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    void store();

    UserDefaults& m_defaults;
    const QString m_key;
    const int m_tag;
};

} // namespace cv::document
