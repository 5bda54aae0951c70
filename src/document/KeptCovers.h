#pragma once

#include "model/entities/CoverFiles.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace cv::document
{

// The cover files of deleted items, and the earlier content of image files replaced by a write or
// sent to the Trash by a clean-up, kept beside the backups for as long as a backup may still name
// them: a backup holds only the store, so without them a restored record would come back without
// its images, or with images put in after the copy was made. A file lies in
// "<backup folder>/Kept Images/<database identity>/<time it left>/": an internal image under its
// stored name, one of the external folder under a digest of its path, with the path in a ".path"
// file beside it. The object itself never changes, so the commit of any thread may hand it files.
class KeptCovers final : public model::RemovedCoverKeeper
{
public:
    static constexpr char kFolderName[] = "Kept Images";
    // The time of removal as the folder names it, in local time like the backups' dates.
    static constexpr char kTimeFormat[] = "yyyy-MM-dd-HH_mm_ss";

    using Clock = std::function<QDateTime()>;

    KeptCovers(QString backupFolder, QString databaseGuid, Clock clock = {});

    // Moves the file under the folder of this second. False, the file left where it was, when it
    // may not be removed or cannot be moved.
    bool keep(const model::CoverRemoval& removal) override;
    // Writes `content` under the folder of this second; nothing when that folder holds the same
    // content already, the next free second when it holds another one.
    bool keepContent(const model::CoverRemoval& file, const QByteArray& content) override;

    // Gives every stored value in `storedValues` the file as the restored copy knew it: the
    // version kept first after `backupMade` (the time the copy was made). A missing file comes
    // back from there (the latest kept when `backupMade` is invalid or nothing was kept since);
    // a file whose content changed since the copy gets that content back, its present content
    // kept first, as a copy made since may name it. Answers how many files came back.
    int putBack(const QStringList& storedValues, const model::CoverFiles& files,
                const QDateTime& backupMade);

    // Removes what no backup can need any more: everything kept before the oldest of
    // `backupDates` (the dates of every copy the index lists for the identity), all of it when
    // there is no copy. Nothing goes while a date cannot be read.
    static void prune(const QString& backupFolder, const QString& databaseGuid,
                      const std::vector<QString>& backupDates);

    // "<backup folder>/Kept Images/<identity>".
    static QString folderOf(const QString& backupFolder, const QString& databaseGuid);

private:
    // Where the file of `removal` lies in the folder of one removal time.
    static QString keptName(const model::CoverRemoval& removal);
    // The folder of the second of `time`, and of the present second by the clock.
    QDir folderAt(const QDateTime& time) const;
    QDir folderNow() const;
    // Makes the folder of `target` and, for a file of the external folder, notes its path.
    static bool prepare(const model::CoverRemoval& file, const QString& target);
    // The kept file for the cover at `location` named `storedValue`, or empty. With
    // `keptSinceOnly`, only a version kept at or after `backupMade` counts.
    QString find(const QString& storedValue, const QString& location, const QDateTime& backupMade,
                 bool keptSinceOnly) const;
    // Puts the kept file back over the present one for `storedValue`; whether it came back.
    bool putBackOne(const QString& storedValue, const model::CoverFiles& files,
                    const QDateTime& backupMade);

    QString m_root;
    Clock m_clock;
};

} // namespace cv::document
