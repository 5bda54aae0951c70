#include "model/xml/SearchText.h"

#include "model/entities/CBCollectible.h"
#include "model/entities/ItemUserDefinedValues.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace cv::model
{

QString SearchText::build(const CBCollectible& item)
{
    QStringList texts;
    if (const QString own = item.generateSearchField(); !own.isEmpty())
        texts << own;
    for (const auto& value : item.userDefinedValues().getUserDefinedValues()) {
        const QString text = value->stringValue();
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    return texts.join(u'\n');
}

bool SearchText::update(CBCollectible& item)
{
    const QString text = build(item);
    if (text == item.SearchText())
        return false;
    item.setSearchText(text);
    return true;
}

} // namespace cv::model
