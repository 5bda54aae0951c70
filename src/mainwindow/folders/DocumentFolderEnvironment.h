#pragma once

#include "folders/FolderEnvironment.h"

namespace cv
{
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::document
{
class UserDefaults;
}

namespace cv::mainwindow
{

// What the folder tree asks of the open document window: the registry's folder rows, the
// document's preferences and the user defaults. The document window has no alphabet selection
// of its own here; the alphabet bar's items are handed on through a callback when one is set.
class DocumentFolderEnvironment final : public FolderEnvironment
{
public:
    // Every reference must outlive the environment.
    DocumentFolderEnvironment(const CBApplicationDelegate& registry,
                              const PreferenceStore& preferences,
                              const document::UserDefaults& defaults, QString documentFileName);

    CBFolderMetadata folderMetadataForKey(const QString& folderKey) const override;
    QString collectibleEntityName() const override;
    QVariant applicationPreference(const QString& key) const override;
    QVariant userDefault(const QString& key) const override;
    model::Predicate searchPredicateForString(const QString& text) const override;
    model::Predicate alphabetBarPredicate() const override { return {}; }
    void setAlphabetBarCollectibles(const model::ObjectList& items) override;
    model::Predicate folderFirstLetterPredicate(const QString& letter) const override;
    QString fieldMetaKeyForFirstLetter() const override;
    QString firstLetterFieldMetaKey() const override;
    int currentAlphabetSelection() const override { return 0; }
    QString documentFileName() const override { return m_documentFileName; }
    std::optional<QString> transformValue(const QString& transformerClass,
                                          const model::Value& value) const override;
    void addDebug(const QString& line) const override;

    qsizetype alphabetBarItemCount() const { return m_alphabetBarItems; }

private:
    const CBApplicationDelegate& m_registry;
    const PreferenceStore& m_preferences;
    const document::UserDefaults& m_defaults;
    QString m_documentFileName;
    qsizetype m_alphabetBarItems = 0;
};

} // namespace cv::mainwindow
