#include "model/store/SavesUnderWay.h"

#include "model/store/Store.h"

namespace cv::model::SavesUnderWay
{

// Release and acquire: the worker that sees the count fall back to zero also sees the commit the
// save made before it let go.
Scope::Scope(const Store& store)
    : m_store(store)
{
    m_store.m_savesUnderWay.fetch_add(1, std::memory_order_acq_rel);
}

Scope::~Scope()
{
    m_store.m_savesUnderWay.fetch_sub(1, std::memory_order_release);
}

bool any(const Store& store, int besides)
{
    return store.m_savesUnderWay.load(std::memory_order_acquire) > besides;
}

} // namespace cv::model::SavesUnderWay
