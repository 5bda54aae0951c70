#pragma once

#include "model/core/Value.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <optional>

class QByteArray;

namespace cv
{

namespace model
{
class CBComicStory;
class ModelEnvironment;
} // namespace model

// The story editor's copy of one story: its values and user-defined values are copied when the
// story is opened and written back only when the editor confirms, so that a story left with
// Cancel keeps what it had. Credits, characters and a new cover file are the exceptions: they
// change on disk and in the store at once, undoably.
class StoryBuffer
{
public:
    // The buffered values, by the story's key.
    static const QStringList& keys();

    // `undo` receives the steps that put cover files back; may be null.
    explicit StoryBuffer(model::CBComicStory& story, QUndoStack* undo = nullptr);

    model::CBComicStory& story() const { return *m_story; }

    // Copies the story's values and its non-empty user-defined values into the buffer.
    void setFromComicStory();
    // Writes the buffer into the story: values, known user-defined fields, and removes the
    // story's values of fields the buffer no longer holds.
    void pushChangesToComicStory();

    model::Value value(const QString& key) const { return m_values.value(key); }
    void setValue(const QString& key, const model::Value& value);

    // User-defined values as unformatted text by field meta key.
    const QMap<QString, QString>& userDefinedValues() const { return m_userDefined; }
    std::optional<QString> userDefinedValue(const QString& metaKey) const;
    // Merges `values`: a text is stored when it is not empty, or when the buffer holds a
    // non-empty text for that field (so emptying a field is remembered).
    void addUserDefinedValues(const QMap<QString, QString>& values);
    void removeUserDefinedValuesForField(const QString& metaKey);
    // After the pick-list manager ran: each user-defined text becomes what `textNow` answers
    // for it (a renamed value under its new name, a deleted one gone), so that writing the
    // buffer back makes no deleted value again; a text left empty leaves the buffer.
    void followPickListValues(
        const std::function<QString(const QString& metaKey, const QString& text)>& textNow);

    // Stores a copy of the image file as the story's cover (in the image folder of the settings)
    // and points the buffer's cover at it; false when nothing was stored.
    bool loadCoverFromFile(const QString& path);

    // Number and extension joined by the issue-number format (2 space, 3 "-", 4 "/", else
    // nothing between); nil without both.
    static model::Value issueFull(const model::Value& number, const QString& extension, int format);

private:
    bool saveCoverData(const QByteArray& data);
    const model::ModelEnvironment* environment() const;

    model::CBComicStory* m_story;
    QPointer<QUndoStack> m_undo;
    QHash<QString, model::Value> m_values;
    QMap<QString, QString> m_userDefined;
};

} // namespace cv
