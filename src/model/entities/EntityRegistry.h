#pragma once

namespace cv::model
{

class ClassRegistry;

// Every class of the collection's data model, registered once: the document builds its store's
// schema from it (SchemaMapping) and its contexts create objects by entity name through it.
const ClassRegistry& entityRegistry();

} // namespace cv::model
