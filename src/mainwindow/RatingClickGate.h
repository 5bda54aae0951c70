#pragma once

namespace cv::mainwindow
{

// Decides whether a click on a rating cell may change the rating: the click that selects a row
// only selects it, and the next click on the selected row sets the rating. The list reports each
// selection change; the rating cell asks before it takes a click.
class RatingClickGate
{
public:
    void selectionIsChanging() { m_shouldChange = false; }

    // Whether the rating in `row` may change now, `selectedRow` being the list's selected row
    // (-1 for none). A refusal arms the gate, so the following click on that row goes through.
    bool isEditable(int row, int selectedRow);

private:
    bool m_shouldChange = false;
};

} // namespace cv::mainwindow
