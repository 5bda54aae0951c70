/*
 * Passes two application preferences straight through to the store it was handed and keeps no
 * copy, so a read asks the store afresh.
 */
#include "mainwindow/covers/AlphabetBarSettings.h"

#include "document/PreferenceKeys.h"
#include "folders/PreferenceStore.h"
#include "model/entities/CBCollectible.h"

namespace cv
{

PreferenceAlphabetBarSettings::PreferenceAlphabetBarSettings(PreferenceStore& store)
    : m_store(store)
{
}

QString PreferenceAlphabetBarSettings::firstLetterField() const
{
    const QVariant value = m_store.applicationPreferenceForKey(model::kPreferencesFirstLetterField);
    // A number or anything else that is not a text names no column.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// An empty `columnKey` is passed on as an empty text, not as a removal; firstLetterField() answers
// an empty string for such a text as for a missing value.
void PreferenceAlphabetBarSettings::setFirstLetterField(const QString& columnKey)
{
    m_store.setApplicationPreference(columnKey, model::kPreferencesFirstLetterField);
}

void PreferenceAlphabetBarSettings::setBarHidden(bool hidden)
{
    m_store.setApplicationPreference(QVariant(hidden),
                                     QString::fromLatin1(document::DefaultsKeys::kHideAlphabetBar));
}

} // namespace cv
