#pragma once

// A store of stand-in classes in a temporary folder, with helpers to reopen it.

#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "model/core/UndoSink.h"
#include "support/model/StandInEntities.h"

#include <QTemporaryDir>

#include <memory>

namespace cv::test
{

// Records undo steps and replays them as the document's undo stack will.
class ReplayingUndoSink : public model::UndoSink
{
public:
    void beginGroup() override {}
    void endGroup() override {}
    void setActionName(const QString&) override {}
    bool isRegistrationEnabled() const override { return m_enabled; }
    void record(model::UndoStep step, model::UndoReplayer& replayer) override
    {
        m_steps.push_back(std::move(step));
        m_replayer = &replayer;
    }
    void clear() override { m_steps.clear(); }

    size_t mark() const { return m_steps.size(); }
    // Undoes the steps recorded since the mark, newest first, and keeps them for redo.
    void undoTo(size_t mark)
    {
        m_redo.assign(m_steps.begin() + long(mark), m_steps.end());
        m_steps.resize(mark);
        for (auto it = m_redo.rbegin(); it != m_redo.rend(); ++it)
            m_replayer->replay(*it, model::UndoDirection::Undo);
    }
    void redo()
    {
        for (const auto& step : m_redo) {
            m_replayer->replay(step, model::UndoDirection::Redo);
            m_steps.push_back(step);
        }
        m_redo.clear();
    }
    bool m_enabled = true;

private:
    std::vector<model::UndoStep> m_steps;
    std::vector<model::UndoStep> m_redo;
    model::UndoReplayer* m_replayer = nullptr;
};

class StoreFixture
{
public:
    StoreFixture()
        : m_mapping(standin::standInRegistry())
    {
        open();
    }

    QString path() const { return m_dir.filePath(QStringLiteral("Book_data")); }

    void open()
    {
        m_store =
            model::Store::open(path(), m_mapping.schema(), model::Store::OpenMode::CreateIfMissing);
        m_main = std::make_unique<model::Context>(*m_store, m_mapping, model::Context::Role::Main,
                                                  &m_undo);
    }
    void close()
    {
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
    ReplayingUndoSink& undo() { return m_undo; }

private:
    QTemporaryDir m_dir;
    model::SchemaMapping m_mapping;
    ReplayingUndoSink m_undo;
    std::unique_ptr<model::Store> m_store;
    std::unique_ptr<model::Context> m_main;
};

} // namespace cv::test
