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
            .derived(QStringLiteral("used"), &CBCreditPerson::used)
            .build();
    return *info;
}

qint64 countRecordOwners(const ObjectSet& records)
{
    qint64 count = 0;
    for (const Object* record : records.items()) {
        count += record->valueForKey(u"BaseBookCollectible").toObject() ? 1 : 0;
        count += record->valueForKey(u"Story").toObject() ? 1 : 0;
    }
    return count;
}

qint64 CBCreditPerson::used() const
{
    return countRecordOwners(toMany(*propertyNamed(u"Creator")));
}

} // namespace cv::model
