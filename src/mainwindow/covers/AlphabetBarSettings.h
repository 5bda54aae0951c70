#pragma once

#include <QString>

namespace cv
{

class PreferenceStore;

// What the alphabet bar keeps between runs: the field whose first letters it offers and whether
// the user hid it. The bar is handed one, so that it never reaches for the settings itself.
class AlphabetBarSettings
{
public:
    virtual ~AlphabetBarSettings() = default;

    // The column key of the first-letter field; empty when none was chosen.
    virtual QString firstLetterField() const = 0;
    virtual void setFirstLetterField(const QString& columnKey) = 0;
    virtual void setBarHidden(bool hidden) = 0;
};

// The settings as the application keeps them: both in the user defaults, written through the
// open document's application preferences ("kPreferencesFirstLetterField",
// "kPreferencesHideAlphabetBar", the latter as a boolean number).
class PreferenceAlphabetBarSettings : public AlphabetBarSettings
{
public:
    // `store` must outlive this.
    explicit PreferenceAlphabetBarSettings(PreferenceStore& store);

    QString firstLetterField() const override;
    void setFirstLetterField(const QString& columnKey) override;
    void setBarHidden(bool hidden) override;

private:
    PreferenceStore& m_store;
};

} // namespace cv
