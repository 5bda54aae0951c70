#include "model/entities/CBLoaner.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBLoaner::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLoaner>(QStringLiteral("CBLoaner"), QStringLiteral("Loaner"),
                               &CBPerson::staticClassInfo())
            .table(QStringLiteral("person"), true)
            .toMany(QStringLiteral("Loan"), &CBLoaner::m_loan, QStringLiteral("Loan"),
                    QStringLiteral("Loaner"))
            .build();
    return *info;
}

} // namespace cv::model
