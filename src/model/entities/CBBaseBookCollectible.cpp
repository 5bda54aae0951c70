#include "model/entities/CBBaseBookCollectible.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBLookupItemComic.h"
#include "model/entities/CBPublisher.h"
#include "model/entities/CBSeries.h"

namespace cv::model
{

const ClassInfo& CBBaseBookCollectible::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBBaseBookCollectible>(QStringLiteral("CBBaseBookCollectible"), QString(),
                                            &CBCollectible::staticClassInfo())
            .abstract()
            .toOne(QStringLiteral("Series"), &CBBaseBookCollectible::m_series,
                   QStringLiteral("Series"), QStringLiteral("BaseBookCollectibles"))
            .foreignKey(QStringLiteral("series_id"))
            .toOne(QStringLiteral("Publisher"), &CBBaseBookCollectible::m_publisher,
                   QStringLiteral("Publisher"), QStringLiteral("BaseBookCollectibles"))
            .foreignKey(QStringLiteral("publisher_id"))
            .toOne(QStringLiteral("Edition"), &CBBaseBookCollectible::m_edition,
                   QStringLiteral("Edition"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("edition_id"))
            .toOne(QStringLiteral("Format"), &CBBaseBookCollectible::m_format,
                   QStringLiteral("Format"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("format_id"))
            .toOne(QStringLiteral("PrintedBy"), &CBBaseBookCollectible::m_printedBy,
                   QStringLiteral("PrintedBy"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("printed_by_id"))
            .toOne(QStringLiteral("Country"), &CBBaseBookCollectible::m_country,
                   QStringLiteral("Country"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("country_id"))
            .toOne(QStringLiteral("Language"), &CBBaseBookCollectible::m_language,
                   QStringLiteral("Language"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("language_id"))
            .toOne(QStringLiteral("Location"), &CBBaseBookCollectible::m_location,
                   QStringLiteral("Location"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("location_id"))
            .toOne(QStringLiteral("Store"), &CBBaseBookCollectible::m_store,
                   QStringLiteral("Store"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("store_id"))
            .toOne(QStringLiteral("Condition"), &CBBaseBookCollectible::m_condition,
                   QStringLiteral("Condition"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("condition_id"))
            .toMany(QStringLiteral("Genres"), &CBBaseBookCollectible::m_genres,
                    QStringLiteral("Genre"), QStringLiteral("Comics"))
            .manyToMany(QStringLiteral("comic_genre"))
            .toMany(QStringLiteral("Creators"), &CBBaseBookCollectible::m_creators,
                    QStringLiteral("Creator"), QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toMany(QStringLiteral("Characters"), &CBBaseBookCollectible::m_characters,
                    QStringLiteral("Character"), QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toMany(QStringLiteral("OnlineLinks"), &CBBaseBookCollectible::m_onlineLinks,
                    QStringLiteral("OnlineLink"), QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toMany(QStringLiteral("LocalLinks"), &CBBaseBookCollectible::m_localLinks,
                    QStringLiteral("LocalLink"), QStringLiteral("Comic"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .transient(QStringLiteral("seriesString"), &CBBaseBookCollectible::m_seriesString)
            .transient(QStringLiteral("editionString"), &CBBaseBookCollectible::m_editionString)
            .transient(QStringLiteral("publisherString"), &CBBaseBookCollectible::m_publisherString)
            .transient(QStringLiteral("formatString"), &CBBaseBookCollectible::m_formatString)
            .transient(QStringLiteral("printedbyString"), &CBBaseBookCollectible::m_printedbyString)
            .transient(QStringLiteral("countryString"), &CBBaseBookCollectible::m_countryString)
            .transient(QStringLiteral("languageString"), &CBBaseBookCollectible::m_languageString)
            .transient(QStringLiteral("locationString"), &CBBaseBookCollectible::m_locationString)
            .transient(QStringLiteral("storeString"), &CBBaseBookCollectible::m_storeString)
            .transient(QStringLiteral("conditionString"), &CBBaseBookCollectible::m_conditionString)
            .build();
    return *info;
}

const std::vector<CBBaseBookCollectible::TransientText>& CBBaseBookCollectible::transientTexts()
{
    static const std::vector<TransientText> texts{
        {&CBBaseBookCollectible::m_seriesString, "seriesString", "Series"},
        {&CBBaseBookCollectible::m_editionString, "editionString", "Edition"},
        {&CBBaseBookCollectible::m_publisherString, "publisherString", "Publisher"},
        {&CBBaseBookCollectible::m_formatString, "formatString", "Format"},
        {&CBBaseBookCollectible::m_printedbyString, "printedbyString", "PrintedBy"},
        {&CBBaseBookCollectible::m_countryString, "countryString", "Country"},
        {&CBBaseBookCollectible::m_languageString, "languageString", "Language"},
        {&CBBaseBookCollectible::m_locationString, "locationString", "Location"},
        {&CBBaseBookCollectible::m_storeString, "storeString", "Store"},
        {&CBBaseBookCollectible::m_conditionString, "conditionString", "Condition"},
    };
    return texts;
}

void CBBaseBookCollectible::loadTransients()
{
    // Loading is no edit: the texts are filled without change reports or undo steps.
    for (const TransientText& t : transientTexts()) {
        const auto* value = dynamic_cast<const Reflectable*>(
            valueForKey(QString::fromLatin1(t.relationship)).toObject());
        this->*t.text = value ? value->valueForKey(u"DisplayName").toString() : QString();
    }
    CBCollectible::loadTransients();
}

void CBBaseBookCollectible::unloadTransients()
{
    for (const TransientText& t : transientTexts())
        (this->*t.text).clear();
    CBCollectible::unloadTransients();
}

QStringList CBBaseBookCollectible::keyPathsNeedsObserving() const
{
    QStringList keys;
    for (const TransientText& t : transientTexts())
        keys << QString::fromLatin1(t.key);
    return CBCollectible::keyPathsNeedsObserving() + keys;
}

void CBBaseBookCollectible::setSeriesString(const QString& text)
{
    assign(&CBBaseBookCollectible::m_seriesString, text);
}

} // namespace cv::model
