/*
 * Registers a person entity that adds one to-many relationship, kept in m_creator, to what
 * CBPerson already describes. The class description is built on the first call and shared by later
 * ones.
 */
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
            .toMany(QStringLiteral("Creator"), &CBCreditPerson::m_creator,
                    QStringLiteral("Creator"), QStringLiteral("CreditPerson"))
            .build();
    return *info;
}

} // namespace cv::model
