#pragma once

#include "model/core/ObjectId.h"

#include <QString>

namespace cv::model
{

// Why a save wrote nothing: an object refused by validation (which one, which key) or a failure
// of the store itself. The changes stay pending either way.
struct SaveError {
    enum class Kind { None, Validation, Store };

    Kind kind = Kind::None;
    ObjectId object; // the refused object (temporary row when it was never saved)
    QString key;     // the refused key; empty for the store's failures
    QString message; // for the user or the log

    bool isValidation() const { return kind == Kind::Validation; }
};

} // namespace cv::model
