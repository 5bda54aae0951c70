#pragma once

// A real store file of the product's entities with a few publishers, series and ages, and as
// many comics as a test asks for, saved and read back through a main context.

#include "document/DocumentSchema.h"
#include "model/core/Object.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "registry/CBComicApplicationDelegate.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace cv::mainwindow::test
{

struct ComicStoreFixture {
    // Comic i has series i % series, publisher (i % series) % publishers, and every third comic
    // no age at all; titles count down, so the stored order is not the title order.
    explicit ComicStoreFixture(int comics, int seriesCount = 4, int publisherCount = 2)
    {
        registry.init();
        const model::SchemaMapping& mapping = document::documentSchemaMapping();
        store = model::Store::open(dir.filePath(QStringLiteral("Comic_data")), mapping.schema(),
                                   model::Store::OpenMode::CreateIfMissing);
        context = std::make_unique<model::Context>(*store, mapping, model::Context::Role::Main);
        for (int i = 0; i < publisherCount; ++i)
            publishers.push_back(named(u"Publisher", QStringLiteral("Publisher %1").arg(i)));
        for (int i = 0; i < seriesCount; ++i)
            series.push_back(named(u"Series", QStringLiteral("Series %1").arg(i)));
        for (const char* age : {"Modern", "Bronze", "Golden"})
            ages.push_back(named(u"Age", QString::fromLatin1(age)));
        for (int i = 0; i < comics; ++i) {
            model::Object* comic = context->insertNewObject(u"Comic");
            comic->setValueForKey(u"UniqueID", context->nextUniqueID(*comic));
            comic->setValueForKey(
                u"Title", QStringLiteral("Title %1").arg(comics - i, 6, 10, QLatin1Char('0')));
            comic->setValueForKey(u"CollectionStatus", i % 5);
            const int s = i % seriesCount;
            comic->setValueForKey(u"Series", ref(series[size_t(s)]));
            comic->setValueForKey(u"Publisher", ref(publishers[size_t(s % publisherCount)]));
            if (i % 3 != 0)
                comic->setValueForKey(u"Age", ref(ages[size_t(i % ages.size())]));
            this->comics.push_back(comic);
        }
        QString error;
        if (!context->save(&error))
            qFatal("saving the fixture failed: %s", qPrintable(error));
    }

    static model::Value ref(model::Object* object)
    {
        return model::Value(static_cast<model::Reflectable*>(object));
    }

    model::Object* named(QStringView entity, const QString& name)
    {
        model::Object* object = context->insertNewObject(entity);
        object->setValueForKey(u"UniqueID", context->nextUniqueID(*object));
        object->setValueForKey(u"DisplayName", name);
        object->setValueForKey(u"SortName", name.toLower());
        return object;
    }

    model::ObjectList comicRows() const
    {
        model::ObjectList rows;
        for (model::Object* comic : comics)
            rows.push_back(comic);
        return rows;
    }

    QTemporaryDir dir;
    CBComicApplicationDelegate registry;
    std::unique_ptr<model::Store> store;
    std::unique_ptr<model::Context> context;
    std::vector<model::Object*> publishers;
    std::vector<model::Object*> series;
    std::vector<model::Object*> ages;
    std::vector<model::Object*> comics;
};

} // namespace cv::mainwindow::test
