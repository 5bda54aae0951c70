/*
 * Saves the open database under a new name and then opens the copy. The copy is built in a hidden
 * folder beside the target and gets its final name only once it is complete, so a half-made
 * package does not appear under the chosen name. While it is being made, its path is noted in the
 * document's preferences and the folder is held by a lock. The cleanup functions use the name
 * pattern to find leftovers and the lock to spare copies still in progress.
 */
#include "document/SaveAsCommand.h"

#include "document/CommandWindows.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/PackageLock.h"
#include "foundation/Alerts.h"
#include "model/store/Context.h"
#include "model/store/Store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace cv::document
{

namespace
{

PackageError failure(QString message, QString suggestion = {}, QString detail = {})
{
    return {std::move(message), std::move(suggestion), std::move(detail)};
}

// The store and the files SQLite keeps beside it while it is open: they are never copied as
// files, the backup writes a consistent store instead.
bool isStoreFile(const QString& relativePath, const QString& storeName)
{
    // The empty suffix matches the store itself. The whole relative path is compared, so a file of
    // the same name inside a subfolder is still copied.
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".owner"})
        if (relativePath == storeName + QLatin1String(suffix))
            return true;
    return false;
}

// Copies the package's files, folders included, but for the store.
bool copyOtherFiles(const QString& from, const QString& to, const QString& storeName,
                    PackageError* error)
{
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = source.relativeFilePath(entry.filePath());
        if (isStoreFile(relative, storeName))
            continue;
        const QString target = QDir(to).filePath(relative);
        if (entry.isSymLink())
            continue; // a link could point anywhere; the copy holds the package's own files
        // The parent folder is made for a file too, so the copy does not depend on the iterator
        // giving a folder before its contents. mkpath also succeeds when the folder exists
        // already.
        const bool ok = entry.isDir() ? QDir().mkpath(target)
                                      : (QDir().mkpath(QFileInfo(target).path()) &&
                                         QFile::copy(entry.filePath(), target));
        if (!ok) {
            *error = failure(QStringLiteral("The file \"%1\" could not be copied.").arg(relative),
                             QStringLiteral("Choose a folder you can write to."), target);
            return false;
        }
    }
    return true;
}

// The unfinished copies are ".<name>.partial-<id>": no name a user gives a file looks like it.
bool isUnfinishedCopyName(const QString& name)
{
    // The last part has the shape of a lower-case UUID without braces, as copyPackage makes it.
    // The whole name must match, since a match leads to the folder being deleted.
    static const QRegularExpression unfinished(QStringLiteral(
        "^\\..+\\.partial-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return unfinished.match(name).hasMatch();
}

// Gone means that the path holds no folder this code may delete: it is missing, a link, a plain
// file or differently named. Only InUse keeps a path in the notes.
enum class Unfinished { Gone, Removed, InUse };

// Removes the unfinished copy at `path`; one being made now is held (PackageLock) and stays.
Unfinished removeUnfinishedCopy(const QString& path)
{
    const QFileInfo info(path);
    // The name is checked here again because noted paths come from stored preferences, not from a
    // folder listing.
    if (!isUnfinishedCopyName(info.fileName()) || info.isSymLink() || !info.isDir())
        return Unfinished::Gone;
    if (PackageLock::isHeld(path))
        return Unfinished::InUse;
    QDir(path).removeRecursively();
    return Unfinished::Removed;
}

QStringList notedCopies(const DocumentPreferences& preferences)
{
    return preferences.value(QString::fromLatin1(SaveAsCommand::kUnfinishedCopiesKey))
        .toStringList();
}

void setNotedCopies(DocumentPreferences& preferences, const QStringList& paths)
{
    const QString key = QString::fromLatin1(SaveAsCommand::kUnfinishedCopiesKey);
    if (paths.isEmpty())
        preferences.remove(key);
    else
        preferences.setValue(key, paths);
}

} // namespace

void SaveAsCommand::removeUnfinishedCopies(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (isUnfinishedCopyName(name))
            removeUnfinishedCopy(dir.filePath(name));
}

void SaveAsCommand::removeNotedUnfinishedCopies(DocumentPreferences& preferences)
{
    const QStringList noted = notedCopies(preferences);
    if (noted.isEmpty())
        return;
    QStringList inUse;
    // Paths still in use stay noted, so a later call tries them again; the others are dropped from
    // the list.
    for (const QString& path : noted)
        if (removeUnfinishedCopy(path) == Unfinished::InUse)
            inUse << path;
    setNotedCopies(preferences, inUse);
}

bool SaveAsCommand::note(const QString& partial, bool making)
{
    DocumentPreferences& preferences = m_document.preferences();
    QStringList noted = notedCopies(preferences);
    // Taking the path out first keeps it in the list at most once, and with `making` false this is
    // the whole change.
    noted.removeAll(partial);
    if (making)
        noted << partial;
    setNotedCopies(preferences, noted);
    // Written to the file at once, as a note held only in memory would be lost in the crash it is
    // meant for.
    return preferences.savePreferencesToFile();
}

SaveAsCommand::SaveAsCommand(DocumentPort& document, SavePanel& panel, DocumentOpening& opening,
                             Alerts& alerts)
    : m_document(document)
    , m_panel(panel)
    , m_opening(opening)
    , m_alerts(alerts)
{
}

bool SaveAsCommand::saveDocumentAs()
{
    const QFileInfo current(m_document.packagePath());
    const QString chosen =
        m_panel.chooseSavePath(QStringLiteral("Save As"), current.path(), current.fileName(),
                               QString::fromLatin1(DatabasePackage::kExtension));
    // An empty path means that no place was chosen; this answers false without an alert.
    return !chosen.isEmpty() && saveAs(chosen);
}

bool SaveAsCommand::saveAs(const QString& chosenPath)
{
    // The extension is added before the path is used, so the checks in copyPackage see the final
    // name.
    const QString target = QFileInfo(DatabasePackage::withExtension(chosenPath)).absoluteFilePath();
    PackageError error;
    // Unsaved changes belong in the copy: the open database is saved first.
    if (!m_document.saveDocument(&error) || !copyPackage(target, &error)) {
        report(error);
        return false;
    }
    // The copy is complete by now, and it stays on disk even when opening it fails.
    if (!m_opening.openDocument(target, &error)) {
        report(error);
        return false;
    }
    return true;
}

bool SaveAsCommand::copyPackage(const QString& targetPath, PackageError* error)
{
    *error = {};
    const QString source = QFileInfo(m_document.packagePath()).absoluteFilePath();
    const QString target = QFileInfo(targetPath).absoluteFilePath();
    // The added slash limits the second test to paths inside the package. With the source
    // "/a/Comics", "/a/Comics/New" is refused but "/a/Comics2" is allowed.
    if (target == source || target.startsWith(source + QLatin1Char('/'))) {
        *error = failure(QStringLiteral("A database cannot be saved as itself or inside itself."),
                         QStringLiteral("Choose another name or folder."), target);
        return false;
    }
    if (QFileInfo::exists(target)) {
        *error = failure(QStringLiteral("\"%1\" already exists.").arg(QFileInfo(target).fileName()),
                         QStringLiteral("Choose another name, or move the existing file first."),
                         target);
        return false;
    }
    const QString parent = QFileInfo(target).path();
    removeUnfinishedCopies(parent);
    // Placed in the target's own folder, so the final rename stays within one folder and need not
    // move data. The fresh UUID keeps two attempts at the same name apart.
    const QString partial = QDir(parent).filePath(
        QStringLiteral(".%1.partial-%2")
            .arg(QFileInfo(target).fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // Noted before it exists: a copy cut off by a crash in another folder is found again at the
    // next open of this package, which no Save As into that folder may ever follow.
    if (!note(partial, true) || !QDir().mkpath(partial)) {
        // The note is taken back, as no copy will be made under this name.
        note(partial, false);
        *error = failure(QStringLiteral("The database could not be saved in \"%1\".").arg(parent),
                         QStringLiteral("Choose a folder you can write to."), partial);
        return false;
    }
    bool made = false;
    {
        // Held while the copy is made, so that another Save As into this folder leaves it alone.
        const std::unique_ptr<PackageLock> making = PackageLock::acquire(partial);
        // The rename comes last and runs only after a complete fill, so the target name appears
        // together with the finished contents.
        made = fillCopy(source, partial, error) && QDir().rename(partial, target);
    }
    if (!made) {
        // The error was cleared at the start and fillCopy sets it when it fails, so an empty
        // message here means that the rename failed.
        if (error->message.isEmpty())
            *error = failure(QStringLiteral("The copy could not be named \"%1\".")
                                 .arg(QFileInfo(target).fileName()),
                             QStringLiteral("Choose a folder you can write to."), target);
        QDir(partial).removeRecursively();
    }
    // Dropped after success and failure alike. If the program ends between the rename and this
    // line, the stale note does no harm: the path no longer exists and the next cleanup drops it.
    note(partial, false);
    return made;
}

bool SaveAsCommand::fillCopy(const QString& source, const QString& partial, PackageError* error)
{
    const DatabasePackage package(source);
    if (!copyOtherFiles(source, partial, package.storeFileName(), error))
        return false;
    // The store keeps its file name from the source package, whatever the copy itself is called.
    const QString store = QDir(partial).filePath(package.storeFileName());
    QString reason;
    try {
        // The backup reads through the open store of the document's context. A false answer and an
        // exception both end in the error below; only the exception adds a reason.
        if (m_document.context().store().backupTo(store))
            return true;
    } catch (const std::exception& e) {
        // A full disk or a failing folder: reported like any other failure of the copy.
        reason = QString::fromUtf8(e.what());
    }
    *error =
        failure(QStringLiteral("The collection could not be copied."),
                reason.isEmpty()
                    ? QStringLiteral("Check the free space of the chosen folder.")
                    : QStringLiteral("Check the free space of the chosen folder. (%1)").arg(reason),
                reason.isEmpty() ? partial : reason);
    return false;
}

// Shows the message and the suggestion but not the detail, so fillCopy also puts the reason of a
// failed backup into the suggestion.
void SaveAsCommand::report(const PackageError& error) const
{
    AlertQuestion question;
    question.style = AlertStyle::Warning;
    question.title = QStringLiteral("Save As");
    question.message = error.message;
    question.informativeText = error.suggestion;
    question.buttons = {QStringLiteral("OK")};
    m_alerts.ask(question);
}

} // namespace cv::document
