#pragma once

#include "model/core/ObjectSet.h"
#include "model/core/ValueFwd.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cv::model
{

class Object;
class ObjectContext;

// Helpers for the ranked credit, character and link records of items and sections, and for the
// issue texts both show.
namespace RankedRecords
{

// The members in ascending `Rank`; members of equal rank keep a fixed order by their number.
std::vector<Object*> byRank(const ObjectSet& members);
// The text each member's person (or the member itself when `personKey` is empty) answers under
// `key`, skipping nil texts, joined with "; ". `roleID` > 0 keeps only credits of that role.
QString joinedPersonTexts(const ObjectSet& members, const QString& personKey, const QString& key,
                          qint64 roleID = 0);
// A person's shown name: the first-and-last-name form when the person class answers one, else its
// display name.
Value personDisplayText(const Object& person);
// A person's sort text: `theSortName` when the class answers it, else the stored sort name.
Value personSortText(const Object& person);
// Pick-list values (genres, tags) in ascending sort text; their display names (`display`) or
// sort texts, nil ones left out, joined with "; ".
QString joinedValueTexts(const ObjectSet& values, bool display);

// A new credit ("Creator") or character ("Character") record of `context` naming `person`, with
// the given rank (and role for credits), numbered; nullptr when the entity cannot be inserted.
Object* newCredit(ObjectContext& context, Object* person, qint64 roleID, qint64 rank);
Object* newCharacter(ObjectContext& context, Object* person, qint64 rank);
// The same, appended to `owner`'s "Creators" or "Characters" list with rank count + 1 (items and
// sections alike); nullptr when the owner has no context or the record cannot be made.
Object* appendCredit(Object& owner, Object* person, qint64 roleID);
Object* appendCharacter(Object& owner, Object* person);

} // namespace RankedRecords

// The issue number in its plain decimal form (12, 12.5).
QString issueNumberText(double number);
// Number and extension joined as the issue-number format setting says (2 a space, 3 a hyphen,
// 4 a slash, anything else nothing); the extension alone without a number, the number alone
// without an extension, nil without both. `format` reads the setting, and is called only when
// there is both a number and an extension to join.
Value issueFullText(const std::optional<double>& number, const QString& extension,
                    const std::function<Value()>& format);

} // namespace cv::model
