#pragma once

#include "sync/CBNimboraSyncItemBase.h"

namespace cv::sync
{

// The comic's intended action: the field-by-field comparison of a comic with its cloud record,
// and the series, issue and publisher its row shows.
class CBNimboraSyncItem final : public CBNimboraSyncItemBase
{
public:
    // The query type whose parsing rows read a cloud record into a comic.
    static constexpr int kQueryTypeForNimboraXML = 27;

    using CBNimboraSyncItemBase::CBNimboraSyncItemBase;

    int compareWithCollectible(const NimboraCompareRun& run) override;
    void addTableColumnValuesToDict() override;
    int sortCompare(const CBNimboraSyncItemBase& other) const override;
    int queryTypeForNimboraXML() const override { return kQueryTypeForNimboraXML; }

private:
    // Adds the line of one check when the texts differ.
    void check(const QString& local, const QString& cloud, const char* format, int mode = 0,
               int length = -1);
};

} // namespace cv::sync
