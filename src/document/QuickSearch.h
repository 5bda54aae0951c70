#pragma once

#include "model/core/Predicate.h"

#include <QString>

namespace cv::model
{
class ObjectContext;
}

namespace cv::document
{

// The quick search of the main window: the items whose search text contains the typed text,
// ignoring case and diacritics ("SearchString.SearchString CONTAINS[cd] text").
//
// Over the document's main context with the store's index (SearchTextIndex), the stored items
// are looked up in the store once, the first time the predicate is evaluated, so no item's
// search text needs to be in memory; an item with unsaved changes is matched against the text
// its values make now. Over any other context the stored search texts are compared in memory.
model::Predicate quickSearchPredicate(model::ObjectContext* context, const QString& text);

} // namespace cv::document
