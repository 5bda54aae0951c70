#pragma once

#include <QtGlobal>

#include <vector>

class QAbstractItemView;
class QPrinter;

namespace cv::mainwindow
{

// One printed page: the band of the printed list, in the list's own points, that it shows. The
// first page's band may begin above the list (a blank margin), so that rows are not cut.
struct PrintedPage {
    int top = 0;
    int bottom = 0;
    friend bool operator==(const PrintedPage&, const PrintedPage&) = default;
};

// Prints a whole list (a table or tree view: its header, every row and the rows of the folders
// opened in it) in landscape at 60 %, as text in the list's font at 13 points, one row per
// 21-point step, so page breaks fall between rows. Each column is as wide as its widest text,
// so cells are not cut; a list wider than the page is made smaller until it fits. The list on
// screen is read, never changed.
class ListPrinter
{
public:
    static constexpr int kPageStep = 21;
    static constexpr qreal kScale = 0.6;
    static constexpr int kFontPointSize = 13;
    static constexpr int kHeaderExtraHeight = 4;

    // The pages of a content of the given height on pages that hold pageHeight points of it:
    // each page but the last ends a whole number of steps below its top, and page ends fall a
    // whole number of steps below rowsTop (the bottom of the header), so with rows one step high
    // no row is cut in two.
    static std::vector<PrintedPage> pageBreaks(int contentHeight, qreal pageHeight,
                                               int rowsTop = 0);

    // Prints `view`; answers the pages printed, none when the printer could not start.
    static std::vector<PrintedPage> print(const QAbstractItemView& view, QPrinter& printer);
};

} // namespace cv::mainwindow
