#include "model/entities/CBCreditPerson.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBCreditPerson::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBCreditPerson>(QStringLiteral("CBCreditPerson"),
                                     QStringLiteral("CreditPerson"), &CBPerson::staticClassInfo())
            .table(QStringLiteral("person"), true)
            .build();
    return *info;
}

} // namespace cv::model
