/*
 * Supplies a database-backed test fixture together with the environment that its folder trees ask
 * for their metadata. A test adds comics and pick-list values through the shared context, then
 * calls tree(), which saves before it builds the folders, and uses child() to pick a folder by
 * title. The environment is a member of the fixture, so a tree should be released before the test
 * that built it ends.
 */
#pragma once

// An open comic database on a real package, with the product's folder rows, for the drop and
// edit-in-list tests: comics, pick-list values and folder trees over the stored objects.

#include "../../document/CommandFixture.h"
#include "folders/CBFolder.h"
#include "folders/FolderEnvironment.h"
#include "model/entities/CBItem.h"
#include "registry/ComicRows.h"

#include <gtest/gtest.h>

namespace cv::test
{

// The folder tree's questions answered from the product's rows and nothing else.
class ComicFolderEnvironment : public FolderEnvironment
{
public:
    CBFolderMetadata folderMetadataForKey(const QString& key) const override
    {
        // User-defined rows are looked up first, so a test can add a key or replace one of the
        // product's. An unknown key gives an empty row instead of a failure.
        if (extraRows.contains(key))
            return extraRows.value(key);
        for (const CBFolderMetadata& row : comic::folderRows())
            if (row.displayName == key)
                return row;
        return {};
    }
    QString collectibleEntityName() const override { return QStringLiteral("Comic"); }
    QVariant applicationPreference(const QString&) const override { return {}; }
    QVariant userDefault(const QString&) const override { return {}; }
    model::Predicate searchPredicateForString(const QString&) const override { return {}; }
    model::Predicate alphabetBarPredicate() const override { return {}; }
    void setAlphabetBarCollectibles(const model::ObjectList&) override {}
    model::Predicate folderFirstLetterPredicate(const QString&) const override { return {}; }
    QString fieldMetaKeyForFirstLetter() const override { return QStringLiteral("Series"); }
    QString firstLetterFieldMetaKey() const override
    {
        return QStringLiteral("Series First Letter");
    }
    int currentAlphabetSelection() const override { return 0; }
    QString documentFileName() const override { return QStringLiteral("Collection"); }
    std::optional<QString> transformValue(const QString&, const model::Value&) const override
    {
        return std::nullopt;
    }
    void addDebug(const QString&) const override {}

    // Rows of user-defined fields, by folder key.
    QHash<QString, CBFolderMetadata> extraRows;
};

class ComicStore : public ::testing::Test, public CommandFixture
{
protected:
    model::Object* value(const QString& entity, const QString& name)
    {
        return model::CBItem::objectWithEntityNameAndProperty(entity, QStringLiteral("DisplayName"),
                                                              model::Value(name), context());
    }
    static QString nameOf(const model::Value& value)
    {
        // A value that yields no object becomes an empty string, so an unset link can be compared
        // like any other name.
        const model::Reflectable* object = value.toObject();
        return object ? object->valueForKey(u"DisplayName").toString() : QString();
    }
    static QStringList namesOf(const model::Value& values)
    {
        QStringList names;
        for (const model::Reflectable* object : values.toObjects())
            names.append(object->valueForKey(u"DisplayName").toString());
        // Sorting frees the expectations from the order of the relation: Horror and Crime read
        // back as Crime, Horror.
        names.sort();
        return names;
    }
    std::unique_ptr<CBFolder> tree(const QStringList& keys)
    {
        // A failed save is reported, but the tree is still built. Tests that count saves reset
        // their counter after this call.
        EXPECT_TRUE(saveDocument(nullptr));
        return CBFolder::newOrderedFolder(context(), folders, keys, true, true);
    }
    static CBFolder* child(const CBFolder& folder, const QString& title)
    {
        // Direct children only, first match wins. The pointer is borrowed, so the parent folder
        // must stay alive.
        for (const auto& c : folder.childFolders())
            if (c->folderDisplayName() == title)
                return c.get();
        return nullptr;
    }

    ComicFolderEnvironment folders;
};

} // namespace cv::test
