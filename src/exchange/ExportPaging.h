#pragma once

#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace cv::model
{
class Context;
class Object;
} // namespace cv::model

namespace cv::exchange
{

// What an export run by an ExportJob on a background context does to read its items in bulk:
// each turn of items in one read transaction, and the relationships of a page of items read
// together before the first of them is written, so the export grows with its items and not with
// their queries.
class ExportPaging
{
public:
    // `longTexts`: the long texts (notes, plots) the export writes, read with the page as well.
    ExportPaging(model::Context& context, std::shared_ptr<const std::vector<model::Object*>> items,
                 QStringList longTexts = {});

    // Called before item `index` is written.
    void before(std::size_t index);
    // The ExportJob's turn: the items of a turn inside one read transaction.
    std::function<void(const std::function<void()>& items)> turn() const;

private:
    model::Context& m_context;
    std::shared_ptr<const std::vector<model::Object*>> m_items;
    QStringList m_longTexts;
    std::size_t m_prefetched = 0; // the next item whose page is not read yet
};

} // namespace cv::exchange
