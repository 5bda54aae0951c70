#pragma once

#include "model/entities/CoverFiles.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace cv::model
{
class CBCollectible;
}

namespace cv::document
{

// The cover files of deleted items, kept beside the backups for as long as a backup may still
// hold an item that names them: a backup holds only the store, so without them a restored item
// would come back without its covers. A file lies in
// "<backup folder>/Kept Images/<database identity>/<time it was removed>/": an internal cover
// under its stored name, one of the external folder under a digest of its path, with the path in
// a ".path" file beside it. The object itself never changes, so the commit of any thread may hand
// it files.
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

    // Copies back every kept file that `items` name and miss, the version kept first after
    // `backupMade` (the time the restored copy was made; invalid takes the latest kept). Answers
    // how many files came back.
    int putBack(const std::vector<model::CBCollectible*>& items, const model::CoverFiles& files,
                const QDateTime& backupMade) const;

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
    // The kept file for the cover at `location` named `storedValue`, or empty.
    QString find(const QString& storedValue, const QString& location,
                 const QDateTime& backupMade) const;

    QString m_root;
    Clock m_clock;
};

} // namespace cv::document
