/*
 * Sets up a store in a temporary folder and joins it to a QUndoStack, so that tests can edit
 * comics and undo the edits as a user would. Changes to a comic go through the main context to the
 * sink, which records them on the stack. Tests take comics from comic(), change them and then read
 * or drive the public stack.
 */
#pragma once

// A real store whose main context records its undo steps on a QUndoStack, as the open database
// does, with comics to edit.

#include "document/UndoStackSink.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBItem.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "support/model/FakeModelEnvironment.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

namespace cv::test
{

class EditStoreFixture
{
public:
    EditStoreFixture()
        : m_mapping(model::entityRegistry())
    {
        // Set before the context is built and given this environment, so both hand out the same
        // sink.
        environment.sink = &sink;
        environment.images = m_dir.filePath(QStringLiteral("Images"));
        m_store = model::Store::open(m_dir.filePath(QStringLiteral("Comic_data")),
                                     m_mapping.schema(), model::Store::OpenMode::CreateIfMissing);
        m_main = std::make_unique<model::Context>(*m_store, m_mapping, model::Context::Role::Main,
                                                  &sink);
        m_main->setEnvironment(&environment);
    }
    ~EditStoreFixture()
    {
        // Recorded steps concern objects of the context, so they are dropped while it still
        // exists; then the context goes before the store it was built on.
        stack.clear();
        m_main.reset();
    }

    model::Context& main() { return *m_main; }

    // A saved comic; the undo history starts after it.
    model::CBComic* comic(const QString& title)
    {
        auto* comic = dynamic_cast<model::CBComic*>(
            model::CBItem::newObjectWithEntityName(QStringLiteral("Comic"), *m_main));
        comic->setTitle(title);
        m_main->save();
        // Drops the steps for creating and naming the comic, along with any earlier history, so
        // create all comics before recording edits.
        stack.clear();
        return comic;
    }

    class Environment : public model::test::FakeModelEnvironment
    {
    public:
        model::UndoSink* undoSink() const override { return sink; }
        document::UndoStackSink* sink = nullptr;
    };

    QUndoStack stack;
    document::UndoStackSink sink{stack};
    Environment environment;

private:
    // Declared before the store, so the folder is deleted only after the store is gone.
    QTemporaryDir m_dir;
    model::SchemaMapping m_mapping;
    std::unique_ptr<model::Store> m_store;
    std::unique_ptr<model::Context> m_main;
};

} // namespace cv::test
