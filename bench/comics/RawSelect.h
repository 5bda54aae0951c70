#pragma once

// The rows a load of the comic collection reads, and the raw SELECT of the same rows that the
// comic and start-up benchmarks measure the load against.

#include <QStringList>

namespace cv::model
{
class SchemaMapping;
class Store;
} // namespace cv::model

namespace cv::bench
{

// The entities a document's load fetches, the comics first.
const QStringList& loadedEntities();

// Seconds to read the rows and columns the load reads (each loaded entity's select list; long
// texts read on first touch are left out as the load leaves them), each value decoded to the
// type it is kept in, but no objects made: what the load costs beyond SQLite and text decoding.
double rawSelectSeconds(const model::Store& store, const model::SchemaMapping& mapping);

} // namespace cv::bench
