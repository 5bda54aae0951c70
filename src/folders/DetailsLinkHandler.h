#pragma once

#include "folders/LinkPolicy.h"

namespace cv
{

// What the details pane needs from its window to follow a template's links: what the shown
// item allows, and someone to carry out the decided action (the cover search, the rating
// popup, the image popup, opening files and addresses through the platform).
class DetailsLinkHandler
{
public:
    virtual ~DetailsLinkHandler() = default;

    virtual LinkContext linkContext() const = 0;
    // Called for every action but Load, Refuse and Ignore.
    virtual void performLinkAction(const LinkDecision& decision) = 0;
};

} // namespace cv
