#pragma once

#include <QString>

#include <future>
#include <memory>
#include <vector>

namespace cv::model
{

// The long texts a save let go of (search texts rebuilt for a hundred thousand comics, each a
// heap block of its own), freed on a thread of their own. Freeing them where they were let go
// of cost the window a fifth of a second after every large edit: each text, long out of the
// processor's caches once the save had written its rows, was read back only to be freed. A text
// is never touched here once taken: its block is freed as a whole on the other thread, where a
// text still shared with another string only loses a reference, as string copies may anywhere.
// Main thread of the context that owns it.
class ReleasedTexts
{
public:
    ReleasedTexts() = default;
    // Waits for the texts being freed.
    ~ReleasedTexts();
    ReleasedTexts(const ReleasedTexts&) = delete;
    ReleasedTexts& operator=(const ReleasedTexts&) = delete;

    void add(std::unique_ptr<QString> text);
    // Frees the texts added until now: a few at once, many on a thread of their own.
    void free();

private:
    std::vector<std::unique_ptr<QString>> m_texts;
    std::future<void> m_freeing;
};

} // namespace cv::model
