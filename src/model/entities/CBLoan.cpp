#include "model/entities/CBLoan.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBLoaner.h"

namespace cv::model
{

const ClassInfo& CBLoan::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLoan>(QStringLiteral("CBLoan"), QStringLiteral("Loan"),
                             &CBItem::staticClassInfo())
            .table(QStringLiteral("loan"))
            .toOne(QStringLiteral("CollectibleLast"), &CBLoan::m_collectibleLast,
                   QStringLiteral("Collectible"), QStringLiteral("LastLoan"))
            .toOne(QStringLiteral("CollectibleHistory"), &CBLoan::m_collectibleHistory,
                   QStringLiteral("Collectible"), QStringLiteral("LoanHistory"))
            .foreignKey(QStringLiteral("comic_id"))
            .toOne(QStringLiteral("Loaner"), &CBLoan::m_loaner, QStringLiteral("Loaner"),
                   QStringLiteral("Loan"))
            .foreignKey(QStringLiteral("loaner_id"))
            .build();
    return *info;
}

} // namespace cv::model
