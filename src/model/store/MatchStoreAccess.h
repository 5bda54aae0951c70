#pragma once

#include "model/core/MatchIndex.h"

namespace cv::model
{

class Context;

// What a find-or-create index attached to `context` needs of its store: the texts the stored
// rows hold (read through a connection of its own, outside the context's read transaction, so
// that rows the context saved are among them) and the merge of other contexts' saves. The
// context must outlive the index.
MatchIndex::StoreAccess matchStoreAccess(Context& context);

} // namespace cv::model
