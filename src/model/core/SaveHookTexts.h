#pragma once

#include <QHash>
#include <QString>

#include <utility>

namespace cv::model
{

// Texts worked out from values that many saved objects share (what a user-defined value shows:
// the name of the pick-list value it names, its date in the locale's form), kept while one
// save's hooks run, so that each is worked out once for the save and not once for every object
// holding it. A context keeps one only for as long as its hooks run: between saves the names
// and the fields those texts come from may change.
class SaveHookTexts
{
public:
    // The text under (`kind`, `key`), made by `make` the first time it is asked for.
    template <class Make>
    QString text(const QString& kind, const QString& key, Make&& make)
    {
        auto found = m_texts.constFind(std::pair(kind, key));
        if (found == m_texts.cend())
            found = m_texts.insert(std::pair(kind, key), std::forward<Make>(make)());
        return *found;
    }

private:
    QHash<std::pair<QString, QString>, QString> m_texts;
};

} // namespace cv::model
