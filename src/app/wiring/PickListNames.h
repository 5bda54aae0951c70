#pragma once

#include <QString>
#include <QStringList>

namespace cv::model
{
class Context;
}

namespace cv::app
{

// The names of an entity's pick-list values as the user sorts them (case-blind, numbers in
// order), each once; none for an unknown entity or without a database.
QStringList sortedPickListNames(model::Context* context, const QString& entity);

} // namespace cv::app
