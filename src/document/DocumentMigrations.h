#pragma once

namespace cv::model
{
class Migrations;
class Schema;
} // namespace cv::model

namespace cv::document
{

// The history of the collection's store, step by step in version order. Every database is
// brought to the last step when it opens; a step is added here (never changed once released)
// whenever the stored layout changes, and the document copies the store before the first step
// that an opening database still needs runs.
model::Migrations documentMigrations(const model::Schema& schema);

} // namespace cv::document
