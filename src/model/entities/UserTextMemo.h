#pragma once

#include "model/core/TextsByIdentity.h"
#include "model/entities/RecentTexts.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cv::model
{

class CBUserDefinedLookupItem;
class CBUserDefinedValue;

// One value as an item's stored text gives it: the field's key and the value's stored form.
struct UserValueSeed {
    QString metaKey;
    QString stored;
    bool namesPickListValues = false; // a pick list or checkbox list: the item is linked to them
    // Those values, found when the text is first read again for another item.
    std::optional<QList<CBUserDefinedLookupItem*>> pickListValues;
};

// What one command that rewrites the user-defined texts of many items has worked out once, by
// text: a compressed text's plain form, a plain text's compressed form, the values a values
// text reads as, and the values text a list of values writes. Items of a collection often hold the
// same text (a multiple edit leaves every item with the value it set), and setting up the
// compressor or the XML parser for each costs more than the rest of the item. The same text always
// gives the same result: compression is deterministic, and the values of a text depend only on the
// fields and pick-list values of the context, which the command does not change while it reads.
//
// Each table keeps the texts met most recently (RecentTexts), so that a collection whose items
// all differ costs a lookup per item and no more memory than two generations of texts.
class UserTextMemo
{
public:
    // unzippedString and zippedString of foundation/Scrambler, remembered.
    QString unzipped(const QString& zipped);
    QString zipped(const QString& plain);
    // zipped() of `ahead` followed by `values`, known by the two texts' addresses when items
    // before gave the very same two (see TextsByIdentity): not put together for each item.
    QString zipped(const QString& ahead, const QString& values);

    // The values read from a values text before; nullptr the first time.
    std::vector<UserValueSeed>* valuesOf(const QString& text);
    void keepValues(const QString& text, std::vector<UserValueSeed> values);

    // The values text of `values` (each field's key and stored form, in order), written by
    // `write` unless values holding the very texts of values met before are known by those
    // texts' addresses.
    QString writtenValues(const std::vector<std::shared_ptr<CBUserDefinedValue>>& values,
                          const std::function<QString()>& write);
    // The text of one value among those (its element of the values text), written by `write`
    // the first time its field and stored form are met: items whose values differ in one field
    // still share the elements of the others.
    QString writtenValue(const CBUserDefinedValue& value, const std::function<QString()>& write);

private:
    RecentTexts<QString, QString> m_unzipped;
    RecentTexts<QString, QString> m_zipped;
    RecentTexts<QString, std::vector<UserValueSeed>> m_values;
    RecentTexts<std::pair<QString, QString>, QString> m_writtenValue;
    TextsByIdentity<QString> m_writtenByIdentity;
    TextsByIdentity<QString> m_zippedByIdentity;
};

} // namespace cv::model
