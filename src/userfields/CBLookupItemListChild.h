#pragma once

#include "userfields/LookupItemListController.h"

namespace cv::userfields
{

// The comic product's pick-list manager: which items a value's change or deletion refreshes,
// and the series backdrop that a dropped or pasted picture becomes.
class CBLookupItemListChild final : public LookupItemListController
{
    Q_OBJECT
public:
    using LookupItemListController::LookupItemListController;

protected:
    std::vector<model::Object*> getAffectedItems(model::CBItem& value) const override;
    std::vector<model::Object*> prepareForRemoval(model::CBItem& value,
                                                  std::vector<model::Object*>& toDelete) override;
    bool coversAllUses(const model::CBItem& value) const override;
    void processDroppedImageData(const QImage& image, int tag) override;
};

} // namespace cv::userfields
