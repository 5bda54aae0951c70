#include "model/entities/CBUserDefinedLookupItem.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBUserDefinedLookupItem::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBUserDefinedLookupItem>(QStringLiteral("CBUserDefinedLookupItem"),
                                              QStringLiteral("UserDefinedLookupItem"),
                                              &CBPerson::staticClassInfo())
            .table(QStringLiteral("person"), true)
            .attr(QStringLiteral("FieldMetaKey"), &CBUserDefinedLookupItem::m_fieldMetaKey)
            .build();
    return *info;
}

} // namespace cv::model
