#include "model/store/ReleasedTexts.h"

#include <system_error>

namespace cv::model
{

namespace
{
// Below this many texts a thread costs more than freeing them here.
constexpr std::size_t kFreedHere = 1024;
} // namespace

ReleasedTexts::~ReleasedTexts()
{
    if (m_freeing.valid())
        m_freeing.wait();
}

void ReleasedTexts::add(std::unique_ptr<QString> text)
{
    if (text)
        m_texts.push_back(std::move(text));
}

void ReleasedTexts::free()
{
    if (m_texts.size() < kFreedHere) {
        m_texts.clear();
        return;
    }
    // One thread at a time: saves this large are seconds apart, and the last one's texts are
    // long freed when the next one comes.
    if (m_freeing.valid())
        m_freeing.wait();
    try {
        m_freeing = std::async(std::launch::async,
                               [texts = std::exchange(m_texts, {})]() mutable { texts.clear(); });
    } catch (const std::system_error&) {
        // No thread to be had: the texts went with the task that could not start.
    }
}

} // namespace cv::model
