/*
 * Supplies the data model and the application side for the folder tree tests. Comics point to one
 * series and one publisher, and each of those holds its comics in return, so a tree can go from
 * values to items and back. The environment answers from public maps and fields that a test sets
 * before building a tree, and calls from the tree change only the recorded alphabet bar count.
 */
#pragma once

// Small stored classes shaped like comics, series and publishers, with the keys the comic folder
// rows read, and a fake of what the tree asks of the application.

#include "folders/FolderEnvironment.h"
#include "model/core/Object.h"

#include <QHash>
#include <QStringList>

namespace cv::foldertest
{

using model::Object;
using model::ObjectSet;

// Common base of the two value classes, described as abstract. The m_books set is the inverse of
// the comic's Series or Publisher link, depending on the subclass.
class TreeValue : public Object
{
    CV_REFLECTABLE
public:
    QString titleString() const { return m_displayName; }
    // Falls back to the display name when no sort name is set: "A Zebra" with sort name "Zebra"
    // sorts under Z, while "Bear" without one sorts as "Bear".
    QString sortString() const { return m_sortName.isEmpty() ? m_displayName : m_sortName; }

    qint64 m_uniqueId = 0;
    QString m_displayName;
    QString m_sortName;
    ObjectSet m_books;
};

class TreeSeries : public TreeValue
{
    CV_REFLECTABLE
};

class TreePublisher : public TreeValue
{
    CV_REFLECTABLE
};

class TreeComic : public Object
{
    CV_REFLECTABLE
public:
    qint64 m_uniqueId = 0;
    QString m_title;
    qint64 m_collectionStatus = 0;
    QString m_searchText;
    // Null means the comic has no series, which is what the rows' "Series == nil" predicate
    // selects; the same goes for the publisher.
    TreeSeries* m_series = nullptr;
    TreePublisher* m_publisher = nullptr;
};

const model::ClassRegistry& treeRegistry();

// Folder rows by key; preferences and user defaults as maps; the alphabet bar and search as
// settable predicates. Counts what the tree hands to the alphabet bar.
class FakeFolderEnvironment : public FolderEnvironment
{
public:
    FakeFolderEnvironment();

    // A key without a row yields a default-constructed one, which is how the tests present an
    // unknown folder key to the tree.
    CBFolderMetadata folderMetadataForKey(const QString& folderKey) const override
    {
        return rows.value(folderKey);
    }
    QString collectibleEntityName() const override { return QStringLiteral("Comic"); }
    QVariant applicationPreference(const QString& key) const override
    {
        return preferences.value(key);
    }
    QVariant userDefault(const QString& key) const override { return defaults.value(key); }
    // The text is passed as an argument, so quotes or operators in it are not parsed as predicate
    // syntax. With [cd] case and diacritics are ignored: "SAGA" finds "saga one".
    model::Predicate searchPredicateForString(const QString& text) const override
    {
        return model::Predicate::parse(u"SearchText CONTAINS[cd] %@", {model::Value(text)});
    }
    model::Predicate alphabetBarPredicate() const override { return alphabetPredicate; }
    void setAlphabetBarCollectibles(const model::ObjectList& items) override
    {
        alphabetBarItems = items.size();
    }
    model::Predicate folderFirstLetterPredicate(const QString& letter) const override
    {
        // Without a letter the result is a default predicate, not a prefix test against empty
        // text.
        if (letter.isEmpty())
            return {};
        return model::Predicate::parse(u"folderSortName BEGINSWITH[c] %@", {model::Value(letter)});
    }
    QString fieldMetaKeyForFirstLetter() const override { return QStringLiteral("Series"); }
    QString firstLetterFieldMetaKey() const override
    {
        return QStringLiteral("Series First Letter");
    }
    int currentAlphabetSelection() const override { return alphabetSelection; }
    QString documentFileName() const override { return QStringLiteral("Comic_data"); }
    std::optional<QString> transformValue(const QString&, const model::Value&) const override
    {
        return std::nullopt;
    }
    void addDebug(const QString&) const override {}

    QHash<QString, CBFolderMetadata> rows;
    QHash<QString, QVariant> preferences;
    QHash<QString, QVariant> defaults;
    model::Predicate alphabetPredicate;
    // Holds a character code, such as 'B', with 0 as the starting value.
    int alphabetSelection = 0;
    // Starts at -1 so that a tree that never reported its items can be told from one that reported
    // none.
    qsizetype alphabetBarItems = -1;
};

} // namespace cv::foldertest
