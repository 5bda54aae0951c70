#pragma once

#include <QString>

namespace cv
{

// What a submission needs of one item; the item fills it when the run starts, so the run does not
// hold on to the item itself.
struct SubmitItem {
    QString outlineTitle;            // names the item in progress and failure reports
    QString submissionXML;           // the item's full item XML
    QString frontCoverImageLocation; // the front cover, or the preview art without one
    QString backCoverImageLocation;
};

} // namespace cv
