#pragma once

#include <QString>

#include <vector>

namespace cv::model
{
class ObjectContext;
}

namespace cv::document::NewDatabaseContents
{

struct DefaultValue {
    QString displayName;
    QString sortName;
};

struct DefaultPickList {
    QString entity;
    std::vector<DefaultValue> values;
};

// The pick-list values every new database starts with, list by list in the order they are
// inserted. The conditions sort by a grade prefix, so that sorting by sort name runs from the
// worst grade to the best; every other value sorts by its display name.
const std::vector<DefaultPickList>& defaultPickLists();

// Inserts the default values into `context`, each numbered and given its sort name. The caller
// saves the context. Throws when the context cannot number a value.
void initializeDatabase(model::ObjectContext& context);

} // namespace cv::document::NewDatabaseContents
