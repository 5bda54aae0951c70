#include "model/entities/CBUserDefinedField.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBUserDefinedField::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBUserDefinedField>(QStringLiteral("CBUserDefinedField"),
                                         QStringLiteral("UserDefinedField"), nullptr)
            .table(QStringLiteral("user_defined_field"))
            .build();
    return *info;
}

} // namespace cv::model
