#pragma once

// A pick-list manager over a real database package: the comic registry, a document opened as
// the application opens it, alerts answered from a script and a clock that moves when told.

#include "document/CBComicDocument.h"
#include "document/DocumentHarness.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBProxyLookupProtocol.h"
#include "model/store/Context.h"
#include "registry/CBComicApplicationDelegate.h"
#include "registry/UserDefinedFieldDefinition.h"
#include "registry/UserDefinedFieldRegistry.h"
#include "support/online/RecordingAlerts.h"
#include "userfields/CBLookupItemListChild.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace cv::test
{

class PickListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry.init();
        registry.awakeFromNib();
        document = harness.open(harness.makePackage());
        ASSERT_NE(document, nullptr);
        // Non-owning: the document outlives every use in a test.
        registry.setUserDefinedFieldSource(std::shared_ptr<const UserDefinedFieldSource>(
            std::shared_ptr<void>(), &document->userDefinedFields()));
        // A new database comes with values in some lists; each test starts with its own.
        for (const QString& list : registry.editLookupItems()) {
            const QString entity = registry.editLookupItemMetadataForKey(list).entityName;
            for (model::Object* object : context().fetch({entity}).objects)
                context().deleteObject(*object);
        }
        ASSERT_TRUE(context().save());
    }

    void TearDown() override
    {
        manager.reset();
        registry.setUserDefinedFieldSource(nullptr);
        if (document)
            document->close();
    }

    model::Context& context() { return *document->context(); }

    userfields::LookupItemListController& makeManager()
    {
        manager = std::make_unique<userfields::CBLookupItemListChild>(
            userfields::LookupItemListController::Services{
                context(), document->undoStack(), registry, harness.defaults,
                document->preferences(), alerts, harness.scheduler,
                document->package().imagesPath(), [this] { ++documentSaves; }});
        return *manager;
    }

    userfields::LookupItemListController& openManager(const QString& list)
    {
        auto& controller = makeManager();
        controller.setLoadCategory(list);
        controller.open();
        return controller;
    }

    model::CBItem* value(const QString& entity, const QString& name)
    {
        auto* item = model::CBItem::newObjectWithEntityName(entity, context());
        item->setValueForKey(u"DisplayName", model::Value(name));
        // As a value typed in the program gets its sort name.
        if (auto* naming = dynamic_cast<model::CBProxyLookupProtocol*>(item))
            naming->updateSortName();
        return item;
    }

    model::CBCollectible* comic(const QString& title)
    {
        return dynamic_cast<model::CBCollectible*>(DocumentHarness::addComic(context(), title));
    }

    // Saves and marks every comic clean, so that a test sees what its step marks dirty.
    void settle()
    {
        ASSERT_TRUE(context().save());
        for (model::Object* object : context().fetch({QStringLiteral("Comic")}).objects)
            dynamic_cast<model::CBCollectible*>(object)->setDirty(false);
        ASSERT_TRUE(context().save());
    }

    QString addUserDefinedList(const QString& name, int fieldType = 1,
                               const QString& listTypes = QStringLiteral("1"))
    {
        UserDefinedFieldDefinition field;
        field.metaKey = QStringLiteral("UDFxUDFxabcdefghij");
        field.fieldName = name;
        field.fieldType = fieldType;
        field.tableViewTypes = listTypes;
        document->userDefinedFields().addUserDefinedField(field);
        return field.metaKey;
    }

    // The display names the value table shows, in its order.
    QStringList shown() const
    {
        QStringList names;
        for (const auto* proxy : manager->table().arranged())
            names << proxy->valueForKey(QStringLiteral("DisplayName")).toString();
        return names;
    }

    void selectNamed(const QStringList& names)
    {
        std::vector<userfields::CBProxyLookupListItem*> selection;
        for (const QString& name : names) {
            for (auto* proxy : manager->table().arranged()) {
                if (proxy->valueForKey(QStringLiteral("DisplayName")).toString() == name)
                    selection.push_back(proxy);
            }
        }
        manager->setSelection(selection);
    }

    qsizetype countOf(const QString& entity) { return context().fetch({entity}).objects.size(); }

    DocumentHarness harness;
    CBComicApplicationDelegate registry;
    std::unique_ptr<document::CBComicDocument> document;
    RecordingAlerts alerts;
    std::unique_ptr<userfields::LookupItemListController> manager;
    int documentSaves = 0;
};

} // namespace cv::test
