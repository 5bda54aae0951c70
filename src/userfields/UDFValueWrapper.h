#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace cv::model
{
class Object;
}

namespace cv::userfields
{

// The story editor's edit buffer as the story tab sees it: user-defined values as texts by the
// field's meta key, and the story they will be written to. The edit window adapts its buffer.
class UDFValueWrapper
{
public:
    virtual ~UDFValueWrapper() = default;

    virtual std::optional<QString> getUserDefinedValueForMetaKey(const QString& metaKey) const = 0;
    // Merges the texts; an empty text is stored only over a non-empty one.
    virtual void addUserDefinedValue(const QMap<QString, QString>& values) = 0;
    virtual void removeUserDefinedValuesForField(const QString& metaKey) = 0;
    // The story the buffer edits.
    virtual model::Object* comicStory() const = 0;
};

} // namespace cv::userfields
