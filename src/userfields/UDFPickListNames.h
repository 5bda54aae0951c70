#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace cv::model
{
class ObjectContext;
}

namespace cv::userfields
{

// The names of the user-defined pick lists' values by identity, taken before the pick-list
// manager runs. A text that names values (a story's buffered value: one name, or names joined by
// ";") is read again afterwards through it, so that a renamed value keeps its place under its new
// name and a deleted one is not made again by the next save.
class UDFPickListNames
{
public:
    static UDFPickListNames take(model::ObjectContext& context);

    // `text` of a pick list or checkbox list of `metaKey` as it reads now: a name of a renamed
    // value becomes the new name, a name of a deleted value goes, any other name stays (a name
    // typed for a value still to be made).
    QString textNow(const QString& metaKey, const QString& text) const;

private:
    explicit UDFPickListNames(model::ObjectContext& context);
    // The name a value has now; nothing once it is deleted.
    std::optional<QString> nameNow(const QString& metaKey, qint64 id) const;

    model::ObjectContext* m_context;
    // The identity of each value name, by field, when taken.
    QHash<QString, QHash<QString, qint64>> m_before;
};

} // namespace cv::userfields
