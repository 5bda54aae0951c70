#pragma once

namespace cv::model
{
class SchemaMapping;
}

namespace cv::document
{

// The collection's entity classes mapped to the store: the layout every database of the
// application is made and opened with. Built once, never changed.
const model::SchemaMapping& documentSchemaMapping();

} // namespace cv::document
