#pragma once

#include <QHash>
#include <QString>

#include <utility>

namespace cv::model
{

class CBItem;

// The pick-list values one edit of many items turned their typed texts into, by entity and
// name: the items of an edit mostly hold the same text, and finding its value among the
// collection's values once serves them all. Lives no longer than the edit's saving, during which
// no value it holds is deleted.
class ValuesFoundByName
{
public:
    // The value found or made for `name` earlier in the edit; nullptr when none was.
    CBItem* find(const QString& entityName, const QString& name) const;
    void remember(const QString& entityName, const QString& name, CBItem& value);

private:
    // Keyed by entity and name together, so "Edition" and "Format" of one text stay apart; the
    // pair shares both texts, where one joined text was made anew for each item asking.
    QHash<std::pair<QString, QString>, CBItem*> m_values;
};

} // namespace cv::model
