#pragma once

#include "document/CBDocument.h"

namespace cv::model
{
class Context;
}

namespace cv::document
{

// The comic product's document: its post-load fixes of the series numbers and of the older
// user-field pick lists.
class CBComicDocument final : public CBDocument
{
public:
    using CBDocument::CBDocument;

    // Of each run of series sharing a number the first keeps it and the others get the next free
    // numbers, in order: 1, 2, 2, 2, 5 become 1, 2, 6, 7, 5. Answers how many were renumbered;
    // the caller saves.
    static int renumberDuplicateSeries(model::Context& context);

    // Moves the values of an older user pick list (`entity`) into the user-defined field named
    // `fieldName`, deleting each value only once it has been carried over: without such a field
    // nothing is deleted. Answers how many values were moved.
    static int emptyLookupField(model::Context& context, const QString& entity,
                                const QString& fieldName, const QString& tableViewTypes);

protected:
    void performPostLoadingProcessing() override;
    void removeOldUserFields(const QVariantMap& fieldNames) override;
};

} // namespace cv::document
