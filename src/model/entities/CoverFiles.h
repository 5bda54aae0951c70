#pragma once

#include "model/entities/ImageFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace cv::model
{

class ModelEnvironment;

// The settings that choose the folder of new covers.
inline constexpr QLatin1StringView kPreferencesSaveImageIn{"kPreferencesSaveImageIn"};
inline constexpr QLatin1StringView kPreferencesSaveImageFolder{"kPreferencesSaveImageFolder"};

// Where covers go, as the open document and the settings say at the moment of the call.
struct CoverFolderSettings {
    QString internalFolder; // the open package's image folder
    int saveImageIn = 0;    // "kPreferencesSaveImageIn": 2 sends new covers to the external folder
    QString externalFolder; // "kPreferencesSaveImageFolder", as the setting holds it ("~" kept)
};

// The settings as the open document and the user defaults hold them now.
CoverFolderSettings coverFolderSettings(const ModelEnvironment& environment);

// The folder that receives a new cover.
struct ImageFolder {
    QString path;           // as the setting holds it; "~" is expanded on use
    bool isInternal = true; // internal covers are stored by their bare name
};

// A cover file that may be removed once the change that dropped it is saved. It names the folder
// the file must still lie inside when the removal happens.
struct CoverRemoval {
    QString storedValue; // the value the item stored
    QString path;        // the file, absolute
    QString folder;      // the image folder it belongs to, absolute

    friend bool operator==(const CoverRemoval&, const CoverRemoval&) = default;
};

// Takes the files of covers whose items were deleted for good, instead of deleting them, and the
// content of image files that a write replaces or a clean-up sends to the Trash: a backup made
// before may still name the file as it was.
class RemovedCoverKeeper
{
public:
    virtual ~RemovedCoverKeeper() = default;
    // Takes the file away from its folder when it may be removed at all (CoverFiles::mayRemove);
    // answers whether it was taken. A file it cannot take stays where it is.
    virtual bool keep(const CoverRemoval& removal) = 0;
    // Keeps `content`, what the file of `file` held until now; the file itself is left alone.
    // Answers whether it was kept.
    virtual bool keepContent(const CoverRemoval& file, const QByteArray& content) = 0;
};

// What a cover write did, so that the caller can record how to undo it: write `previousBytes`
// back when the write replaced a file, else queue `removal` (see PendingCoverRemovals).
struct CoverWrite {
    QString storedValue;                     // the value for the item's cover key
    QString path;                            // the written file, absolute
    std::optional<QByteArray> previousBytes; // the content of the file the write replaced
    CoverRemoval removal;                    // removes the written file
};

enum class CoverFileState {
    None,    // no stored value
    Present, // the stored value names an existing file
    Missing, // the stored value names no file (a download may replace it)
};

// Naming aside (CoverNames), everything about the files of the covers: where a new one goes,
// where a stored value points, reading, atomic writing, copying for a duplicate, and deciding
// which files may be removed. Stored values are not trusted: a bare name must be a plain file
// name, and only regular files inside an image folder are ever removed.
class CoverFiles
{
public:
    explicit CoverFiles(CoverFolderSettings settings);

    // The external folder when new covers are to be saved there and it is set, else the internal.
    ImageFolder targetFolder() const;

    // The file a stored value names: a bare name inside the internal folder, anything else a
    // path of its own with "~" expanded. Null for an empty value and for "." and "..".
    QString location(const QString& storedValue) const;
    CoverFileState state(const QString& storedValue) const;

    // The stored cover read and decoded (ImageFile rules). A bare name must resolve inside the
    // internal folder, so a link placed there cannot lead elsewhere.
    std::optional<ImageFile> readCover(const QString& storedValue) const;
    QImage coverImage(const QString& storedValue) const;

    // Makes sure `folder` ("~" expanded) is a folder, creating it with its parents when nothing is
    // there. On failure writes "Failed to create image folder!" or "Image path is not a
    // directory!" to the console and answers false.
    static bool ensureFolder(const QString& folder);

    // Writes `data` atomically as `fileName` in `folder`. Empty data writes "Image data is nil!!!"
    // to the console and nothing else; a name that is no bare file name, something other than a
    // regular file at the target, or a failed write answers nothing either.
    std::optional<CoverWrite> writeCover(const QByteArray& data, const ImageFolder& folder,
                                         const QString& fileName) const;

    // Writes `data` atomically to `path` ("~" expanded); how undo puts a removed or replaced
    // cover back. Refuses to replace anything but a regular file.
    static bool writeFile(const QString& path, const QByteArray& data);

    // True for a bare name, and for a path inside the external folder setting; false for
    // everything else, so files outside the image folders are never removed.
    bool canDeleteCurrentCoverAtPath(const QString& storedValue) const;

    // The removal of the file a deleted or replaced value names, when it may be removed at all.
    std::optional<CoverRemoval> removalFor(const QString& storedValue) const;

    // Removes the file when it still is a regular file inside its folder (tested again now: the
    // disk may have changed since the removal was planned). Never a folder, a link or "..".
    static bool removeFile(const CoverRemoval& removal);
    // Whether removeFile would remove it now.
    static bool mayRemove(const CoverRemoval& removal);

    // The cover of a duplicated item: a bare name's file copied to its "-copy" name, which is
    // answered when that file exists afterwards (a second duplicate shares the first one's copy).
    // Null for a path of its own (the duplicate names the same file) and when nothing was copied.
    QString duplicateCover(const QString& storedValue) const;

private:
    QString internalPath(const QString& name) const;

    CoverFolderSettings m_settings;
};

} // namespace cv::model
