#pragma once

#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/core/UndoSink.h"

#include <QString>

namespace cv::model
{

// Gathers the changes a proxy makes to several items into one undoable action while it lives.
// Without a context, a document or an undo sink it does nothing.
class ProxyUndoGroup
{
public:
    ProxyUndoGroup(const ObjectContext* context, const QString& actionName)
        : m_sink(context && context->environment() ? context->environment()->undoSink() : nullptr)
    {
        if (!m_sink)
            return;
        m_sink->beginGroup();
        m_sink->setActionName(actionName);
    }
    ~ProxyUndoGroup()
    {
        if (m_sink)
            m_sink->endGroup();
    }
    ProxyUndoGroup(const ProxyUndoGroup&) = delete;
    ProxyUndoGroup& operator=(const ProxyUndoGroup&) = delete;

private:
    UndoSink* m_sink;
};

} // namespace cv::model
