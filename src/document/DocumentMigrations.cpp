#include "document/DocumentMigrations.h"

#include "model/store/Migration.h"

namespace cv::document
{

model::Migrations documentMigrations(const model::Schema& schema)
{
    // Version 1 lays out every table of the schema; later steps follow it here.
    return model::Migrations::standard(schema);
}

} // namespace cv::document
