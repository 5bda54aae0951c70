#include "model/entities/CBPerson.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBPerson::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBPerson>(QStringLiteral("CBPerson"), QString(), &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("DisplayName"), &CBPerson::m_displayName)
            .indexed()
            .attr(QStringLiteral("FirstName"), &CBPerson::m_firstName)
            .attr(QStringLiteral("LastName"), &CBPerson::m_lastName)
            .attr(QStringLiteral("The"), &CBPerson::m_the)
            .attr(QStringLiteral("SortName"), &CBPerson::m_sortName)
            .attr(QStringLiteral("Image"), &CBPerson::m_image)
            .attr(QStringLiteral("TemplateImage"), &CBPerson::m_templateImage)
            .attr(QStringLiteral("ImageUrl"), &CBPerson::m_imageUrl)
            .attr(QStringLiteral("URL"), &CBPerson::m_uRL)
            .selfAlias(QStringLiteral("Delegate"))
            .build();
    return *info;
}

} // namespace cv::model
