#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace cv::model
{

// What SQLite would take from a write-ahead journal when it next opens the store beside it,
// read as SQLite's own recovery reads it: the header and each frame must carry the journal's
// checksums and salts, and only the frames up to the last commit among them count. Frames of an
// earlier round of the journal (before a checkpoint let it start over) fail the salts and count
// for nothing, as they do for SQLite.
class WriteAheadJournal
{
public:
    struct Replay {
        // Frames SQLite would copy into the store.
        int frames = 0;
        // The owner number (the header's application id) of each image of the store's first
        // page among those frames, in the order written.
        QList<quint32> headerOwners;
        quint32 pageSize = 0;
        // The store's size in pages after the last commit, and the pages the frames hold.
        quint32 pageCount = 0;
        QSet<quint32> pages;

        // Whether the journal can have been written for a file of `filePages` pages of
        // `filePageSize` bytes: a store grows only by pages its journal holds, so every page up
        // to the size the journal gives the store is in the file or in the journal.
        bool fits(quint32 filePageSize, qint64 filePages) const;
    };

    // Nothing when the file cannot be read. A journal of another format, or a torn header,
    // replays nothing.
    static std::optional<Replay> read(const QString& path);
};

} // namespace cv::model
