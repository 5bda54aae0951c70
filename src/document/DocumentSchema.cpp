/*
 * Builds the mapping on first use; later calls return the same object, so references stay valid.
 */
#include "document/DocumentSchema.h"

#include "model/entities/EntityRegistry.h"
#include "model/store/SchemaMapping.h"

namespace cv::document
{

const model::SchemaMapping& documentSchemaMapping()
{
    static const model::SchemaMapping mapping(model::entityRegistry());
    return mapping;
}

} // namespace cv::document
