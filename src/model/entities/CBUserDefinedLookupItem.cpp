/*
 * Registers an abstract entity derived from person with the reflection system, giving it an
 * indexed stored attribute and a computed count, and sends writes of that attribute through the
 * object's assign call.
 */
#include "model/entities/CBUserDefinedLookupItem.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBUserDefinedLookupItem::staticClassInfo()
{
    // Built once, on the first call; later calls return the same object.
    static const auto info =
        ClassBuilder<CBUserDefinedLookupItem>(QStringLiteral("CBUserDefinedLookupItem"), QString(),
                                              &CBPerson::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("FieldMetaKey"), &CBUserDefinedLookupItem::m_fieldMetaKey)
            .indexed()
            .derived(QStringLiteral("used"), &CBUserDefinedLookupItem::used)
            .build();
    return *info;
}

void CBUserDefinedLookupItem::setFieldMetaKey(const QString& metaKey)
{
    assign(&CBUserDefinedLookupItem::m_fieldMetaKey, metaKey);
}

} // namespace cv::model
