/*
 * Registers the entity name "SearchString" as an abstract class with no parent description, so
 * nothing is taken over from CBItem or another class.
 */
#include "model/entities/CBSearchString.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBSearchString::staticClassInfo()
{
    static const auto info = ClassBuilder<CBSearchString>(QStringLiteral("CBSearchString"),
                                                          QStringLiteral("SearchString"), nullptr)
                                 .abstract()
                                 .build();
    return *info;
}

} // namespace cv::model
