/*
 * Holds a three-way choice apart from the items it concerns: setting it only stores a state, and
 * applying it later adds or removes the value on the given items as one undoable action.
 */
#include "model/proxies/CBProxyItemMultipleEdit.h"

#include "model/core/ClassBuilder.h"
#include "model/proxies/ProxyUndoGroup.h"

namespace cv::model
{

const ClassInfo& CBProxyItemMultipleEdit::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBProxyItemMultipleEdit>(QStringLiteral("CBProxyItemMultipleEdit"), QString(),
                                              &CBProxyItem::staticClassInfo())
            .build();
    return *info;
}

void CBProxyItemMultipleEdit::setIsChecked(int state)
{
    if (state == Mixed || state == Unchecked || state == Checked)
        m_state = state;
}

void CBProxyItemMultipleEdit::applyToSelectedCollectibles(const ObjectList& collectibles)
{
    if (m_state == Mixed || addSelector().isEmpty() || removeSelector().isEmpty())
        return;
    // Kept as a named local so that the group stays open until the function returns; a temporary
    // would end it before the items change.
    const ProxyUndoGroup group(undoContext(), QStringLiteral("Change %1").arg(keyPath()));
    performOnEach(m_state == Checked ? addSelector() : removeSelector(), collectibles);
}

} // namespace cv::model
