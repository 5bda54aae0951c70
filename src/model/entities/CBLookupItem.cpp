#include "model/entities/CBLookupItem.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBLookupItem::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLookupItem>(QStringLiteral("CBLookupItem"), QString(),
                                   &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("DisplayName"), &CBLookupItem::m_displayName)
            .indexed()
            .attr(QStringLiteral("Name"), &CBLookupItem::m_name)
            .attr(QStringLiteral("The"), &CBLookupItem::m_the)
            .attr(QStringLiteral("SortName"), &CBLookupItem::m_sortName)
            .attr(QStringLiteral("Image"), &CBLookupItem::m_image)
            .attr(QStringLiteral("TemplateImage"), &CBLookupItem::m_templateImage)
            .attr(QStringLiteral("ImageUrl"), &CBLookupItem::m_imageUrl)
            .attr(QStringLiteral("URL"), &CBLookupItem::m_uRL)
            .selfAlias(QStringLiteral("Delegate"))
            .build();
    return *info;
}

} // namespace cv::model
