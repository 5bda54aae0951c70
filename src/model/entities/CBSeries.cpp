/*
 * Describes a series to the object model, finds or creates one by its online number, and renders
 * one as XML. The property table built in staticClassInfo() drives the rest: relations are read by
 * the names registered there, and the derived texts list the stored properties they depend on.
 * Loading transients copies the frequency's name into a text field that is observed by key path;
 * unloading clears it again. Sort and title texts consult user preferences on each call, so the
 * same series can answer differently once a preference changes.
 */
#include "model/entities/CBSeries.h"

#include "foundation/CBDebugger.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBFrequency.h"
#include "model/entities/ImageFile.h"

#include <QElapsedTimer>

namespace cv::model
{

namespace
{

// How many comics the series has. A series read on its own (an export renders each item in a
// context of its own) has them counted by the store: loading them all would cost every item the
// whole of its series.
qint64 issueCount(const CBSeries& series)
{
    // The name must match the one registered in staticClassInfo(), because the result is
    // dereferenced without a test.
    const PropertyInfo& issues = *series.propertyNamed(u"BaseBookCollectibles");
    ObjectContext* context = series.context();
    const ObjectId id = series.objectID();
    // The store can only match a series that has a permanent id. If the set is already loaded, or
    // there is no context, the set itself is counted below.
    if (series.isFault(issues) && context && !id.isNull() && !id.isTemporary()) {
        FetchRequest request;
        request.entityName = issues.destinationEntity;
        // Matches the comics whose inverse relation points at this series. The series is only
        // compared with, but Value takes a non-const pointer, hence the const_cast.
        request.predicate = Predicate::equals(
            issues.inverseName, Value(static_cast<Reflectable*>(const_cast<CBSeries*>(&series))));
        // A count that gives no answer falls through to the set, which is slower but still yields
        // a number.
        if (const std::optional<qint64> counted = context->count(request))
            return *counted;
    }
    return qint64(series.toMany(issues).size());
}

} // namespace

// Built on the first call and shared from then on. The strings are the keys that propertyNamed()
// and the key lists below use, so renaming one means changing those as well. "completeBool" is
// derived yet writable: its setter writes the stored Complete.
const ClassInfo& CBSeries::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBSeries>(QStringLiteral("CBSeries"), QStringLiteral("Series"),
                               &CBLookupItem::staticClassInfo())
            .table(QStringLiteral("lookup_value"), true)
            .attr(QStringLiteral("TavID"), &CBSeries::m_tavID)
            .indexed()
            .attr(QStringLiteral("NumIssues"), &CBSeries::m_numIssues)
            .attr(QStringLiteral("Complete"), &CBSeries::m_complete)
            .attr(QStringLiteral("ISSN"), &CBSeries::m_iSSN)
            .attr(QStringLiteral("Backdrop"), &CBSeries::m_backdrop)
            .toMany(QStringLiteral("BaseBookCollectibles"), &CBSeries::m_baseBookCollectibles,
                    QStringLiteral("Comic"), QStringLiteral("Series"))
            .toMany(QStringLiteral("Stories"), &CBSeries::m_stories, QStringLiteral("ComicStory"),
                    QStringLiteral("Series"))
            .toOne(QStringLiteral("Frequency"), &CBSeries::m_frequency, QStringLiteral("Frequency"),
                   QStringLiteral("Series"))
            .foreignKey(QStringLiteral("frequency_id"))
            .alias(QStringLiteral("Comics"), QStringLiteral("BaseBookCollectibles"))
            .transient(QStringLiteral("frequencyString"), &CBSeries::m_frequencyString)
            .derived(QStringLiteral("sortString"), &CBSeries::sortString,
                     {QStringLiteral("theSortName")})
            .derived(QStringLiteral("titleString"), &CBSeries::titleString,
                     {QStringLiteral("theSortName")})
            .derived(QStringLiteral("completeString"), &CBSeries::completeString,
                     {QStringLiteral("Complete")})
            .derived(QStringLiteral("completeBool"), &CBSeries::completeBool,
                     &CBSeries::setCompleteBool, {QStringLiteral("Complete")})
            .derived(QStringLiteral("used"), &CBSeries::used)
            .build();
    return *info;
}

// A positive number is searched by TavID alone, so a series that already bears it is returned even
// when its propertyKey differs from `value`. For example, "512" with the name "Alpha" returns the
// series numbered 512 whatever its name, and creates one with both values only if none has that
// number. Text without a positive number falls back to the lookup by propertyKey and value.
CBSeries* CBSeries::objectWithSeriesID(const QString& seriesID, const QString& entityName,
                                       const QString& propertyKey, const Value& value,
                                       ObjectContext& context)
{
    // Only a null id text is refused here; one that is empty but not null goes on to be parsed.
    if (seriesID.isNull() || entityName.isEmpty() || propertyKey.isEmpty() || value.isNil())
        return nullptr;
    const qint64 id = intFromText(seriesID);
    // 0 marks a series that is not linked, so searching for it would return some unrelated
    // unlinked series.
    if (id <= 0)
        return dynamic_cast<CBSeries*>(
            objectWithEntityNameAndProperty(entityName, propertyKey, value, context));
    QElapsedTimer timer;
    timer.start();
    FetchRequest request;
    request.entityName = entityName;
    request.predicate = Predicate::equals(u"TavID", Value(id));
    const FetchResult found = context.fetch(request);
    // Nanoseconds become seconds with five decimals: 2,500,000 ns is logged as 0.00250.
    CV_DEBUG(QStringLiteral("Fetching %1 took: %2 seconds")
                 .arg(entityName)
                 .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 5));
    // If several series share the number, the last one fetched is taken.
    if (!found.objects.empty())
        return dynamic_cast<CBSeries*>(found.objects.back());
    // Nothing bears the id: a new series with it (the lookup by both values finds none either).
    return dynamic_cast<CBSeries*>(objectWithEntityNameWithPropertiesValuesDictionary(
        entityName, {{QStringLiteral("TavID"), Value(id)}, {propertyKey, value}}, context));
}

// The first thirteen keys pair by position with the titles in editLookupColumns(); the five from
// "Complete" on have no title. A new visible key therefore goes before "Complete", with its title
// at the same position in the other list.
QStringList CBSeries::editLookupKeys()
{
    return {QStringLiteral("SortName"),
            QStringLiteral("DisplayName"),
            QStringLiteral("Name"),
            QStringLiteral("The"),
            QStringLiteral("TavID"),
            QStringLiteral("NumIssues"),
            QStringLiteral("ISSN"),
            QStringLiteral("frequencyString"),
            QStringLiteral("completeString"),
            QStringLiteral("URL"),
            QStringLiteral("used"),
            QStringLiteral("UniqueID"),
            QStringLiteral("Backdrop"),
            QStringLiteral("Complete"),
            QStringLiteral("Image"),
            QStringLiteral("TemplateImage"),
            QStringLiteral("ImageProcessedPath"),
            QStringLiteral("TemplateImageProcessedPath")};
}

// Same order as the first thirteen entries of editLookupKeys(); moving one here without the other
// puts values under the wrong heading.
QStringList CBSeries::editLookupColumns()
{
    return {QStringLiteral("Sort Name"),     QStringLiteral("Display Name"),
            QStringLiteral("Name"),          QStringLiteral("The"),
            QStringLiteral("TAV Series ID"), QStringLiteral("Number of Issues"),
            QStringLiteral("ISSN"),          QStringLiteral("Frequency"),
            QStringLiteral("Complete"),      QStringLiteral("URL"),
            QStringLiteral("Used"),          QStringLiteral("ID"),
            QStringLiteral("Backdrop")};
}

void CBSeries::setTavID(qint64 id)
{
    assign(&CBSeries::m_tavID, id);
}

void CBSeries::setCompleteBool(bool complete)
{
    assign(&CBSeries::m_complete, complete);
}

CBFrequency* CBSeries::Frequency() const
{
    return dynamic_cast<CBFrequency*>(toOne(*propertyNamed(u"Frequency")));
}

bool CBSeries::setting(const char* key) const
{
    return userDefault(QString::fromLatin1(key)).toBool();
}

// The display name is used only when sorting on the sort title is switched off and sort names are
// not shown. With both preferences on, the sort name wins, so the order agrees with what
// titleString() shows.
QString CBSeries::sortString() const
{
    if (setting("kPreferencesDoNotSortOnSortTitle") &&
        !setting("kPreferencesShowSortNamesForSeries"))
        return DisplayName();
    return theSortName();
}

QString CBSeries::titleString() const
{
    return setting("kPreferencesShowSortNamesForSeries") ? theSortName() : DisplayName();
}

QString CBSeries::completeString() const
{
    return completeBool() ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Adds the sizes of both sets: 12 comics and 3 stories give 15. Unlike issueCount(), it does not
// ask the store for a count.
qint64 CBSeries::used() const
{
    return toMany(*propertyNamed(u"BaseBookCollectibles")).size() +
           toMany(*propertyNamed(u"Stories")).size();
}

// Gives a null image when no backdrop is set or its file cannot be read. Without an environment
// the path is formed with an empty image folder.
QImage CBSeries::backdropImage() const
{
    if (Backdrop().isEmpty())
        return {};
    const ModelEnvironment* env = environment();
    const auto file =
        readImageFile(pickListImagePath(Backdrop(), env ? env->imageFolder() : QString()));
    return file ? file->image : QImage();
}

// The name is copied into the field directly rather than through assign(), so loading does not
// count as an edit.
void CBSeries::loadTransients()
{
    const CBFrequency* frequency = Frequency();
    m_frequencyString = frequency ? frequency->DisplayName() : QString();
    CBLookupItem::loadTransients();
}

void CBSeries::unloadTransients()
{
    m_frequencyString = QString();
    CBLookupItem::unloadTransients();
}

QStringList CBSeries::keyPathsNeedsObserving() const
{
    return {QStringLiteral("frequencyString")};
}

// With an empty elementName the content comes without an enclosing element. With "series", 12
// comics and number 512, the end reads
// <issuecount>12</issuecount><bpseriesid>512</bpseriesid></series>. The number is written even
// when it is 0.
QString CBSeries::toXML(const QString& elementName) const
{
    QString xml;
    if (!elementName.isEmpty())
        xml += QStringLiteral("<%1>").arg(elementName);
    xml += xmlContent();
    xml += QStringLiteral("<issuecount>%1</issuecount>").arg(issueCount(*this));
    xml += QStringLiteral("<bpseriesid>%1</bpseriesid>").arg(m_tavID);
    if (!elementName.isEmpty())
        xml += QStringLiteral("</%1>").arg(elementName);
    return xml;
}

} // namespace cv::model
