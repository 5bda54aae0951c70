#pragma once

#include "folders/FolderEnvironment.h"

#include <QStringList>

#include <functional>

namespace cv
{
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::document
{
class UserDefaults;
}

namespace cv::model
{
class ObjectContext;
}

namespace cv::mainwindow
{

// What the folder tree asks of the open document window: the registry's folder rows, the
// document's preferences, the user defaults and the alphabet bar's letter. The window sets the
// letter the user chose; the first letters of the items the tree fetched are kept for the bar and
// handed on to it through a callback when one is set.
class DocumentFolderEnvironment final : public FolderEnvironment
{
public:
    // Every reference must outlive the environment; so must `searchContext`, the context whose
    // store the quick search asks (none: the search texts are compared in memory).
    DocumentFolderEnvironment(const CBApplicationDelegate& registry,
                              const PreferenceStore& preferences,
                              const document::UserDefaults& defaults, QString documentFileName,
                              model::ObjectContext* searchContext = nullptr);

    CBFolderMetadata folderMetadataForKey(const QString& folderKey) const override;
    QString collectibleEntityName() const override;
    QVariant applicationPreference(const QString& key) const override;
    QVariant userDefault(const QString& key) const override;
    model::Predicate searchPredicateForString(const QString& text) const override;
    model::Predicate alphabetBarPredicate() const override;
    void setAlphabetBarCollectibles(const model::ObjectList& items) override;
    model::Predicate folderFirstLetterPredicate(const QString& letter) const override;
    QString fieldMetaKeyForFirstLetter() const override;
    QString firstLetterFieldMetaKey() const override;
    int currentAlphabetSelection() const override { return m_alphabetSelection; }
    QString documentFileName() const override { return m_documentFileName; }
    std::optional<QString> transformValue(const QString& transformerClass,
                                          const model::Value& value) const override;
    void addDebug(const QString& line) const override;

    // The alphabet bar's choice: 0 for all items, '#' or a capital letter's character code. The
    // caller rebuilds the folder tree afterwards.
    void setAlphabetSelection(int selection) { m_alphabetSelection = selection; }

    // The first letters ("S;B" for two values) of the items last handed to the bar, one text per
    // item; empty texts for items without any.
    const QStringList& alphabetBarFirstLetters() const { return m_alphabetBarFirstLetters; }
    // Called with those texts whenever the tree hands the bar new items; none to stop.
    using FirstLettersListener = std::function<void(const QStringList&)>;
    void setAlphabetBarListener(FirstLettersListener listener);

private:
    const CBApplicationDelegate& m_registry;
    const PreferenceStore& m_preferences;
    const document::UserDefaults& m_defaults;
    QString m_documentFileName;
    model::ObjectContext* m_searchContext;
    int m_alphabetSelection = 0;
    QStringList m_alphabetBarFirstLetters;
    FirstLettersListener m_alphabetBarListener;
};

} // namespace cv::mainwindow
