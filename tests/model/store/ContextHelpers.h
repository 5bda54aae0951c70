/*
 * Builds objects in a context by entity and property name, reads them back, and turns
 * relationships into comma-joined strings that a test can compare with one literal. Objects go in
 * and come out through the context's own insert and fetch calls, so the results show its unsaved
 * edits as well as what is stored. The list functions feed a snapshot text of the whole
 * collection, which tests take before and after an operation to see whether anything moved.
 * Nothing here saves; that step is left to the caller.
 */
#pragma once

// Short hands for building and reading stand-in objects through a context.

#include "StoreFixture.h"

#include "model/core/ClassInfo.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace cv::test
{

using model::Context;
using model::Object;
using model::Reflectable;
using model::Value;

inline Value ref(Object* object)
{
    return Value(static_cast<Reflectable*>(object));
}

inline void put(Object& object, const char* key, const Value& value)
{
    object.setValueForKey(QString::fromLatin1(key), value);
}

inline Value read(const Object& object, const char* key)
{
    return object.valueForKey(QString::fromLatin1(key));
}

// Without a key the object stays unnamed, which tests use to make invalid or untitled objects. A
// failed insert is reported but does not stop the test, and the caller gets nullptr.
inline Object* make(Context& context, const char* entity, const char* key = nullptr,
                    const QString& text = {})
{
    Object* object = context.insertNewObject(QString::fromLatin1(entity));
    EXPECT_NE(object, nullptr) << entity;
    // Entities that do not declare a UniqueID are left without one. Where it exists it has to be
    // set, because fetchAll sorts by it unless told otherwise.
    if (object && object->classInfo().property(u"UniqueID"))
        put(*object, "UniqueID", context.nextUniqueID(*object));
    if (object && key)
        put(*object, key, text);
    return object;
}

inline std::vector<Object*> fetchAll(Context& context, const char* entity,
                                     const char* sortKey = "UniqueID")
{
    model::FetchRequest request;
    request.entityName = QString::fromLatin1(entity);
    request.sortDescriptors.push_back(model::SortDescriptor(QString::fromLatin1(sortKey)));
    model::FetchResult result = context.fetch(request);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    return result.objects;
}

// Compares the current values in memory after fetching the whole entity, so an unsaved new title
// is found and the replaced one is not. The first match in UniqueID order wins, and no match gives
// nullptr.
inline Object* fetchOne(Context& context, const char* entity, const char* key, const QString& text)
{
    for (Object* object : fetchAll(context, entity)) {
        if (read(*object, key).toString() == text)
            return object;
    }
    return nullptr;
}

inline QStringList valuesOf(const model::ObjectList& objects, const char* key)
{
    QStringList list;
    for (Reflectable* r : objects)
        list << r->valueForKey(QString::fromLatin1(key)).toString();
    return list;
}

// Members in their own order (ranked relationships keep their rank order).
inline QString textsInOrder(const model::ObjectList& objects, const char* key)
{
    return valuesOf(objects, key).join(QLatin1Char(','));
}

// Members whatever their order.
inline QString texts(const model::ObjectList& objects, const char* key)
{
    QStringList list = valuesOf(objects, key);
    list.sort();
    return list.join(QLatin1Char(','));
}

inline QString texts(const std::vector<Object*>& objects, const char* key)
{
    return texts(model::ObjectList(objects.begin(), objects.end()), key);
}

// What a user could see of the books and their relations, as one text.
inline QString describeBooks(Context& context)
{
    QStringList lines;
    for (Object* book : fetchAll(context, "Book")) {
        const Value publisher = book->valueForKeyPath(u"Publisher.DisplayName");
        lines << QStringLiteral("%1 pub=%2 stories=[%3] tags=[%4] online=[%5] local=[%6]")
                     .arg(read(*book, "Title").toString(),
                          publisher.isNil() ? QStringLiteral("nil") : publisher.toString(),
                          texts(read(*book, "Stories").toObjects(), "Title"),
                          texts(read(*book, "Tags").toObjects(), "DisplayName"),
                          texts(read(*book, "OnlineLinks").toObjects(), "Url"),
                          texts(read(*book, "LocalLinks").toObjects(), "Url"));
    }
    // Publishers and tags list their books from their own side, so a link that one side has and
    // the other lacks still changes the text.
    for (const char* entity : {"Publisher", "Tag"}) {
        for (Object* value : fetchAll(context, entity, "DisplayName"))
            lines << QStringLiteral("%1 %2 books=[%3]")
                         .arg(QLatin1String(entity), read(*value, "DisplayName").toString(),
                              texts(read(*value, "Books").toObjects(), "Title"));
    }
    for (Object* story : fetchAll(context, "Story", "Title")) {
        const Value book = story->valueForKeyPath(u"Book.Title");
        lines << QStringLiteral("story %1 of %2")
                     .arg(read(*story, "Title").toString(), book.toString());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace cv::test
