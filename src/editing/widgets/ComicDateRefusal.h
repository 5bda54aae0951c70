#pragma once

namespace cv
{

class Alerts;
class CBEditItemWindow;

// The check of the comic's own dates (release, cover, read and purchase, each a year, a month and
// a day box) before the edit window writes them: each box alone may hold a number in its range
// while the three together name a day no calendar has (31 February), and in multiple edit a day
// typed onto comics of different months may fit some of them only. Such a date is refused in the
// words used for the user-defined dates.
namespace ComicDateRefusal
{

// Answers whether every date the window's boxes give the edited comics exists. When one does
// not, the user is told why (which comics, in multiple edit), the window shows the date's tab and
// its box takes the focus; the edit stays open and nothing is written. A date left partial (a
// year alone, a month and year) is a date the comic may keep.
bool allowsSave(CBEditItemWindow& window, Alerts& alerts);

} // namespace ComicDateRefusal

} // namespace cv
