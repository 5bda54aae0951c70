/*
 * Holds a working copy of one story's values and user-defined texts. setFromComicStory() fills
 * both maps, the setters change the maps alone, and pushChangesToComicStory() writes them back to
 * the story. Covers work differently: saveCoverData() changes files at once, puts the new name in
 * the buffer and, given an undo stack, pushes a command that can reverse the file changes.
 */
#include "editing/StoryBuffer.h"

#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CoverFiles.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "registry/UserDefinedFieldRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoCommand>

#include <optional>

namespace cv
{
namespace
{

// Puts the cover files back as they were before a story cover was written: the written file gets
// its previous content or goes, a replaced cover that was deleted comes back. Redo does it again.
class CoverFileCommand : public QUndoCommand
{
public:
    // A deleted cover's path and full content, kept in memory so that undo() can write the file
    // again.
    struct Removed {
        QString path;
        QByteArray bytes;
    };

    CoverFileCommand(model::CoverWrite written, QByteArray data, std::optional<Removed> removed)
        : QUndoCommand(QStringLiteral("Story cover"))
        , m_written(std::move(written))
        , m_data(std::move(data))
        , m_removed(std::move(removed))
    {
    }

    void undo() override
    {
        // Previous bytes exist when the write replaced a file's content, so they go back;
        // otherwise the file was new and is removed.
        if (m_written.previousBytes)
            model::CoverFiles::writeFile(m_written.path, *m_written.previousBytes);
        else
            model::CoverFiles::removeFile(m_written.removal);
        if (m_removed)
            model::CoverFiles::writeFile(m_removed->path, m_removed->bytes);
    }
    void redo() override
    {
        // QUndoStack::push() calls redo() immediately, when saveCoverData() has already changed
        // the files. The first call therefore just sets the flag, and later calls do the work.
        if (!m_done) {
            m_done = true; // done already when pushed
            return;
        }
        model::CoverFiles::writeFile(m_written.path, m_data);
        if (m_removed)
            QFile::remove(m_removed->path);
    }

private:
    model::CoverWrite m_written;
    QByteArray m_data;
    std::optional<Removed> m_removed;
    bool m_done = false;
};

UserDefinedFieldRegistry* fieldRegistry(const model::ModelEnvironment* env)
{
    return env ? env->userDefinedFields() : nullptr;
}

} // namespace

// The keys copied in both directions. setValue() ignores a key that is not listed, so a new field
// must be added here to be loaded and saved.
const QStringList& StoryBuffer::keys()
{
    static const QStringList keys{QStringLiteral("Title"),
                                  QStringLiteral("TitleSort"),
                                  QStringLiteral("SubTitle"),
                                  QStringLiteral("seriesString"),
                                  QStringLiteral("Rank"),
                                  QStringLiteral("StartPage"),
                                  QStringLiteral("NumberOfPages"),
                                  QStringLiteral("colorString"),
                                  QStringLiteral("userLookup1String"),
                                  QStringLiteral("userLookup2String"),
                                  QStringLiteral("UserText1"),
                                  QStringLiteral("UserText2"),
                                  QStringLiteral("Plot"),
                                  QStringLiteral("Notes"),
                                  QStringLiteral("MyRating"),
                                  QStringLiteral("IssueNumber"),
                                  QStringLiteral("IssueExtension"),
                                  QStringLiteral("FrontCover")};
    return keys;
}

StoryBuffer::StoryBuffer(model::CBComicStory& story, QUndoStack* undo)
    : m_story(&story)
    , m_undo(undo)
{
    setFromComicStory();
}

const model::ModelEnvironment* StoryBuffer::environment() const
{
    // A story outside a context has no environment; saveCoverData() then fails, and no registry is
    // available for user-defined fields.
    return m_story->context() ? m_story->context()->environment() : nullptr;
}

void StoryBuffer::setFromComicStory()
{
    // Both maps are emptied first, so calling this again discards edits not yet pushed.
    m_values.clear();
    for (const QString& key : keys())
        m_values.insert(key, m_story->valueForKey(key));
    m_userDefined.clear();
    for (const auto& value : m_story->userDefinedValues().getUserDefinedValues()) {
        // The unformatted text is kept because pushChangesToComicStory() gives it back to be
        // parsed from a string.
        if (value && value->field() && !value->stringValue().isEmpty())
            m_userDefined.insert(value->fieldMetaKey(), value->unformattedStringValue());
    }
}

void StoryBuffer::setValue(const QString& key, const model::Value& value)
{
    if (keys().contains(key))
        m_values.insert(key, value);
}

std::optional<QString> StoryBuffer::userDefinedValue(const QString& metaKey) const
{
    const auto it = m_userDefined.constFind(metaKey);
    // nullopt means there is no entry, which differs from an entry with empty text.
    return it == m_userDefined.cend() ? std::nullopt : std::optional<QString>(*it);
}

void StoryBuffer::addUserDefinedValues(const QMap<QString, QString>& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // An empty text is recorded just where it clears something: "" over "Blue" is stored,
        // while "" for a field without text adds no entry.
        if (!it.value().isEmpty() || !m_userDefined.value(it.key()).isEmpty())
            m_userDefined.insert(it.key(), it.value());
    }
}

void StoryBuffer::removeUserDefinedValuesForField(const QString& metaKey)
{
    // The missing entry is what later makes pushChangesToComicStory() remove the value from the
    // story.
    m_userDefined.remove(metaKey);
}

void StoryBuffer::followPickListValues(
    const std::function<QString(const QString& metaKey, const QString& text)>& textNow)
{
    for (auto it = m_userDefined.begin(); it != m_userDefined.end();) {
        const QString now = textNow(it.key(), it.value());
        // An empty answer for a filled text means the value is gone, so its entry goes too.
        // erase() returns the following entry, hence the continue past the increment.
        if (now.isEmpty() && !it.value().isEmpty()) {
            it = m_userDefined.erase(it);
            continue;
        }
        it.value() = now;
        ++it;
    }
}

void StoryBuffer::pushChangesToComicStory()
{
    // setFromComicStory() gave each of these keys an entry, so unedited fields are written back
    // with the value they were loaded with.
    for (const QString& key : keys())
        m_story->setValueForKey(key, m_values.value(key));

    model::ItemUserDefinedValues& values = m_story->userDefinedValues();
    // Without a registry no text is written, yet the removal below still runs.
    if (const UserDefinedFieldRegistry* registry = fieldRegistry(environment())) {
        for (auto it = m_userDefined.cbegin(); it != m_userDefined.cend(); ++it) {
            // Fields removed meanwhile are skipped.
            if (const auto field = registry->findUserDefinedFieldByMetaKey(it.key()))
                values.addUserDefinedValueFromString(it.value(), *field);
        }
    }
    // The keys are gathered first and removed in one call after the walk, so the list does not
    // change while it is being read. A value whose key is in the buffer stays, even if its text
    // there is empty.
    QStringList gone;
    for (const auto& value : values.getUserDefinedValues()) {
        if (value && !m_userDefined.contains(value->fieldMetaKey()))
            gone.append(value->fieldMetaKey());
    }
    if (!gone.isEmpty())
        values.removeUserDefinedValuesFromFieldList(gone);
}

bool StoryBuffer::loadCoverFromFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return saveCoverData(file.readAll());
}

bool StoryBuffer::saveCoverData(const QByteArray& data)
{
    const model::ModelEnvironment* env = environment();
    if (!env)
        return false;
    const model::CoverFiles files(model::coverFolderSettings(*env));
    const model::ImageFolder folder = files.targetFolder();
    if (!model::CoverFiles::ensureFolder(folder.path))
        return false;
    std::optional<model::CoverWrite> written =
        files.writeCover(data, folder, m_story->generateImageFileName());
    if (!written)
        return false;

    // Read before the buffer is overwritten. It may name a cover set earlier in the same edit, not
    // the one the story itself still holds.
    const QString oldCover = m_values.value(QStringLiteral("FrontCover")).toString();
    // The story's own FrontCover changes later, in pushChangesToComicStory().
    m_values.insert(QStringLiteral("FrontCover"), model::Value(written->storedValue));

    // A backup made before may name the picture replaced, under either name: it waits beside
    // the backups.
    model::RemovedCoverKeeper* keeper = env->removedCoverKeeper();
    // Rewriting identical bytes loses nothing, so there is nothing to keep.
    if (keeper && written->previousBytes && *written->previousBytes != data)
        keeper->keepContent(written->removal, *written->previousBytes);
    // The cover it replaces goes, unless it is a file linked from elsewhere on the disk: those
    // are never deleted.
    std::optional<CoverFileCommand::Removed> removed;
    // An equal stored name means the file was overwritten in place; removing it would delete the
    // picture just written.
    const std::optional<model::CoverRemoval> removal =
        oldCover.isEmpty() || oldCover == written->storedValue ? std::nullopt
                                                               : files.removalFor(oldCover);
    if (removal && model::CoverFiles::mayRemove(*removal)) {
        QFile old(removal->path);
        // An old cover that cannot be read is left on disk, as its content could not be brought
        // back by undo.
        if (old.open(QIODevice::ReadOnly)) {
            removed = CoverFileCommand::Removed{removal->path, old.readAll()};
            old.close();
            // The file goes if there is no keeper or the keeper has taken its content. Otherwise
            // it stays, and the record is reset so that undo does not rewrite it and redo does not
            // delete it.
            if (!keeper || keeper->keepContent(*removal, removed->bytes))
                QFile::remove(removal->path);
            else
                removed.reset();
        }
    }
    // The stack takes ownership of the command. Without a stack the file changes stand as they
    // are.
    if (m_undo)
        m_undo->push(new CoverFileCommand(*written, data, removed));
    return true;
}

model::Value StoryBuffer::issueFull(const model::Value& number, const QString& extension,
                                    int format)
{
    // Number 12 with extension "A" gives "12/A" for format 4, "12-A" for 3, "12 A" for 2 and "12A"
    // for any other. If one part is missing, the other is returned alone and the format has no
    // effect.
    const bool hasNumber = !number.isNil();
    if (hasNumber && !extension.isEmpty()) {
        const QString n = QString::number(number.toInt());
        switch (format) {
        case 4:
            return model::Value(n + u'/' + extension);
        case 3:
            return model::Value(n + u'-' + extension);
        case 2:
            return model::Value(n + u' ' + extension);
        default:
            return model::Value(n + extension);
        }
    }
    if (!extension.isEmpty())
        return model::Value(extension);
    if (hasNumber)
        return model::Value(number.toString());
    return {};
}

} // namespace cv
