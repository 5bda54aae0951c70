#pragma once

// A store of the collection's entity classes in a temporary folder, with a faked document
// environment, reopened at will.

#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "support/model/FakeModelEnvironment.h"

#include <QTemporaryDir>

#include <memory>

namespace cv::test
{

class EntityStoreFixture
{
public:
    EntityStoreFixture()
        : m_mapping(model::entityRegistry())
    {
        environment.images = m_dir.filePath(QStringLiteral("Images"));
        open();
    }

    QString path() const { return m_dir.filePath(QStringLiteral("Comic_data")); }
    QString folder() const { return m_dir.path(); }

    void open()
    {
        m_store =
            model::Store::open(path(), m_mapping.schema(), model::Store::OpenMode::CreateIfMissing);
        m_main = std::make_unique<model::Context>(*m_store, m_mapping, model::Context::Role::Main,
                                                  &environment.undo);
        m_main->setEnvironment(&environment);
    }
    void close()
    {
        environment.undo.clear();
        m_main.reset();
        m_store.reset();
    }
    void reopen()
    {
        close();
        open();
    }

    model::Context& main() { return *m_main; }
    model::Store& store() { return *m_store; }
    const model::SchemaMapping& mapping() const { return m_mapping; }

    model::test::FakeModelEnvironment environment;

private:
    QTemporaryDir m_dir;
    model::SchemaMapping m_mapping;
    std::unique_ptr<model::Store> m_store;
    std::unique_ptr<model::Context> m_main;
};

} // namespace cv::test
