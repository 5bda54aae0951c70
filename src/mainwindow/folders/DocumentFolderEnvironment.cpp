#include "mainwindow/folders/DocumentFolderEnvironment.h"

#include "document/UserDefaults.h"
#include "folders/PreferenceStore.h"
#include "foundation/CBDebugger.h"
#include "model/entities/ValueTransformers.h"
#include "registry/CBApplicationDelegate.h"

namespace cv::mainwindow
{

DocumentFolderEnvironment::DocumentFolderEnvironment(const CBApplicationDelegate& registry,
                                                     const PreferenceStore& preferences,
                                                     const document::UserDefaults& defaults,
                                                     QString documentFileName)
    : m_registry(registry)
    , m_preferences(preferences)
    , m_defaults(defaults)
    , m_documentFileName(std::move(documentFileName))
{
}

CBFolderMetadata DocumentFolderEnvironment::folderMetadataForKey(const QString& folderKey) const
{
    return m_registry.folderMetadataForKey(folderKey);
}

QString DocumentFolderEnvironment::collectibleEntityName() const
{
    return m_registry.collectibleEntityName();
}

QVariant DocumentFolderEnvironment::applicationPreference(const QString& key) const
{
    return m_preferences.applicationPreferenceForKey(key);
}

QVariant DocumentFolderEnvironment::userDefault(const QString& key) const
{
    return m_defaults.value(key);
}

model::Predicate DocumentFolderEnvironment::searchPredicateForString(const QString& text) const
{
    // The title and the series name are what a user types to find an issue.
    const model::Value needle(text);
    return model::Predicate::parse(u"Title CONTAINS[cd] %@ OR Series.DisplayName CONTAINS[cd] %@",
                                   {needle, needle});
}

void DocumentFolderEnvironment::setAlphabetBarCollectibles(const model::ObjectList& items)
{
    m_alphabetBarItems = items.size();
}

model::Predicate DocumentFolderEnvironment::folderFirstLetterPredicate(const QString& letter) const
{
    if (letter.isEmpty())
        return {};
    return model::Predicate::parse(u"folderSortName BEGINSWITH[c] %@", {model::Value(letter)});
}

QString DocumentFolderEnvironment::fieldMetaKeyForFirstLetter() const
{
    return QStringLiteral("Series");
}

QString DocumentFolderEnvironment::firstLetterFieldMetaKey() const
{
    return QStringLiteral("Series First Letter");
}

std::optional<QString> DocumentFolderEnvironment::transformValue(const QString& transformerClass,
                                                                 const model::Value& value) const
{
    if (!model::ValueTransformers::named(transformerClass))
        return std::nullopt;
    const model::TransformerSettings settings{
        QLocale(), m_defaults.intValue(QLatin1String(model::kTimeFormatHoursMinsKey))};
    return model::ValueTransformers::transformedValue(transformerClass, value, settings).toString();
}

void DocumentFolderEnvironment::addDebug(const QString& line) const
{
    CV_DEBUG(line);
}

} // namespace cv::mainwindow
