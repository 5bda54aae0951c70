#pragma once

#include "foundation/Alerts.h"
#include "userfields/UDFValueChecks.h"

class QTabWidget;

namespace cv
{

class Alerts;

namespace userfields
{
class CBUserDefinedTabView;
}

// The check of a user-defined tab's controls before an edit window writes them: saving text
// that is no value, or a day that does not exist, would replace the stored value with 0 or a
// date no calendar has. The comic's window and its story editor refuse such a save alike.
namespace UserValueRefusal
{

// Reads the tab's controls into its groups and answers whether they can be stored. When they
// cannot, the user is told why (which items, in multiple edit), `tabs` shows the tab and the
// field takes the focus; the edit stays open and nothing is written.
bool allowsSave(userfields::CBUserDefinedTabView& view, QTabWidget& tabs, Alerts& alerts);

// What the user is told of a value that is none, and of date parts that would give some edited
// items a date that does not exist; the window's own date boxes are refused in the same words.
AlertQuestion unreadableQuestion(const userfields::UDFUnreadable& unreadable);
AlertQuestion impossibleQuestion(const userfields::UDFImpossibleDates& impossible);

} // namespace UserValueRefusal

} // namespace cv
