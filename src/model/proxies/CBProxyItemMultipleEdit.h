#pragma once

#include "model/proxies/CBProxyItem.h"

namespace cv::model
{

// The proxy of a multiple edit: the check holds the user's choice, starting mixed, and is applied
// to the edited items only when the edit ends. Left mixed, every item keeps what it had.
class CBProxyItemMultipleEdit : public CBProxyItem
{
    CV_REFLECTABLE
public:
    CBProxyItemMultipleEdit() = default;

    // Not bound to a selection: the edited items are given when the choice is applied.
    void setSelectedCollectibles(const ObjectList& collectibles) override {}
    ObjectList selectedCollectibles() const override { return {}; }
    int isChecked() const override { return m_state; }
    // Only stores the choice.
    void setIsChecked(int state) override;
    void resetProxyItem() override { m_state = Mixed; }
    // Checked adds the value to every item of the list, unchecked removes it from every one,
    // mixed changes nothing.
    void applyToSelectedCollectibles(const ObjectList& collectibles) override;

protected:
    using CBProxyItem::CBProxyItem;

private:
    int m_state = Mixed;
};

} // namespace cv::model
