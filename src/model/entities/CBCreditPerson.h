#pragma once

#include "model/entities/CBPerson.h"

namespace cv::model
{

// A credited person, named by its credit records.
class CBCreditPerson : public CBPerson
{
    CV_REFLECTABLE
public:
    // One per item and one per section each credit record is attached to.
    qint64 used() const override;

protected:
    ObjectSet m_creator;
};

// Counts the owners of records: 1 for an item, 1 for a section.
qint64 countRecordOwners(const ObjectSet& records);

} // namespace cv::model
