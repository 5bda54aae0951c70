#include "mainwindow/folders/DocumentFolderEnvironment.h"

#include "document/QuickSearch.h"
#include "document/UserDefaults.h"
#include "folders/PreferenceStore.h"
#include "foundation/CBDebugger.h"
#include "mainwindow/covers/AlphabetModel.h"
#include "model/core/KindCast.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/ValueTransformers.h"
#include "registry/CBApplicationDelegate.h"

#include <optional>

namespace cv::mainwindow
{

DocumentFolderEnvironment::DocumentFolderEnvironment(const CBApplicationDelegate& registry,
                                                     const PreferenceStore& preferences,
                                                     const document::UserDefaults& defaults,
                                                     QString documentFileName,
                                                     model::ObjectContext* searchContext)
    : m_registry(registry)
    , m_preferences(preferences)
    , m_defaults(defaults)
    , m_documentFileName(std::move(documentFileName))
    , m_searchContext(searchContext)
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
    return document::quickSearchPredicate(m_searchContext, text);
}

namespace
{

QString firstLettersOf(const model::Reflectable& item, const CBApplicationDelegate& registry)
{
    const auto* collectible = model::kindCast<model::CBCollectible>(&item);
    return collectible ? collectible->dynamicFirstLetter(registry) : QString();
}

} // namespace

model::Predicate DocumentFolderEnvironment::alphabetBarPredicate() const
{
    const int selection = m_alphabetSelection;
    if (selection <= AlphabetModel::kAll)
        return {};
    // The first letters come from the field the user chose, which only the registry can read, so
    // the test is code rather than predicate text; it keeps what the bar's own rule keeps.
    const CBApplicationDelegate& registry = m_registry;
    return model::Predicate::fromTest(
        QStringLiteral("dynamicFirstLetter of alphabet bar label \"%1\"")
            .arg(QChar(char16_t(selection))),
        [&registry, selection](const model::Reflectable& item) {
            return AlphabetModel::matchesSelection(selection, firstLettersOf(item, registry));
        });
}

void DocumentFolderEnvironment::setAlphabetBarCollectibles(const model::ObjectList& items)
{
    // The chosen field is the same for every item of the pass: it is read once, not per item.
    std::optional<QString> keyPath;
    QStringList texts;
    texts.reserve(items.size());
    for (const model::Reflectable* item : items) {
        // Every item of the collection passes here as the tree is built: its kind is told by its
        // class description, not by a dynamic_cast comparing type names.
        const auto* collectible = model::kindCast<model::CBCollectible>(item);
        if (!collectible) {
            texts.append(QString());
            continue;
        }
        if (!keyPath)
            keyPath = collectible->firstLetterKeyPath(m_registry);
        texts.append(collectible->firstLettersAt(*keyPath));
    }
    m_alphabetBarFirstLetters = std::move(texts);
    if (m_alphabetBarListener)
        m_alphabetBarListener(m_alphabetBarFirstLetters);
}

void DocumentFolderEnvironment::setAlphabetBarListener(FirstLettersListener listener)
{
    m_alphabetBarListener = std::move(listener);
}

model::Predicate DocumentFolderEnvironment::folderFirstLetterPredicate(const QString& letter) const
{
    if (letter.isEmpty())
        return {};
    // "#" gathers every name that does not begin with a letter a to z, as the bar's "#" does for
    // items; the quotation mark and "0-9" are the first-letter folders' own groups.
    if (letter == QLatin1String("#"))
        return model::Predicate::parse(u"folderSortName MATCHES %@",
                                       {model::Value(QStringLiteral("[^a-zA-Z].*"))});
    if (letter == QLatin1String("\""))
        return model::Predicate::parse(u"folderSortName MATCHES %@",
                                       {model::Value(QStringLiteral("[^a-zA-Z0-9].*"))});
    if (letter == QLatin1String("0-9"))
        return model::Predicate::parse(u"folderSortName MATCHES %@",
                                       {model::Value(QStringLiteral("[0-9].*"))});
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
