#pragma once

#include <QString>

namespace cv::model
{

// A text nearly every object holds a value of its own for (a title, a code, a file name), which a
// large load would otherwise decode into a string per object although the first screen reads it
// for a handful. The load hands over the store's UTF-8 bytes, kept (with their length before
// them) in memory that lives as long as the object itself (its arena); the text is decoded at
// its first read, so a hundred thousand comics cost no heap block for it at the open. Reads give
// a `const QString&` as a plain member does; nil and empty stay apart. Used by one thread at a
// time, as the object that holds it: the first read writes the decoded text.
class DeferredText
{
public:
    DeferredText() = default;
    DeferredText(const QString& text)
        : m_text(text)
    {
    }
    // A copy or a move decodes: the kept bytes belong to the memory of the object holding them.
    DeferredText(const DeferredText& other)
        : m_text(other.text())
    {
    }
    DeferredText(DeferredText&& other) noexcept
        : m_text(std::move(other.decoded()))
    {
        other.m_text = QString();
    }
    ~DeferredText() = default;

    DeferredText& operator=(const DeferredText& other)
    {
        if (this != &other)
            *this = other.text();
        return *this;
    }
    DeferredText& operator=(DeferredText&& other) noexcept
    {
        if (this != &other) {
            m_kept = nullptr;
            m_text = std::move(other.decoded());
            other.m_text = QString();
        }
        return *this;
    }
    DeferredText& operator=(const QString& text)
    {
        m_kept = nullptr;
        m_text = text;
        return *this;
    }
    DeferredText& operator=(QString&& text) noexcept
    {
        m_kept = nullptr;
        m_text = std::move(text);
        return *this;
    }

    const QString& text() const { return m_kept ? decoded() : m_text; }
    operator const QString&() const { return text(); }

    // Kept bytes are never empty: a store's '' is held decoded.
    bool isNull() const { return !m_kept && m_text.isNull(); }
    bool isEmpty() const { return !m_kept && m_text.isEmpty(); }
    void clear()
    {
        m_kept = nullptr;
        m_text = QString();
    }
    // Whether the text still waits for its first read (for tests and diagnostics).
    bool isDecoded() const { return !m_kept; }

    // Holds `kept` undecoded: a native-endian int byte count, then that many (at least one)
    // UTF-8 bytes, in memory that outlives this object.
    void keepUtf8(const char* kept)
    {
        m_text = QString();
        m_kept = kept;
    }

private:
    const QString& decoded() const;

    mutable QString m_text;
    mutable const char* m_kept = nullptr;
};

inline bool operator==(const DeferredText& a, const QString& b)
{
    return a.text() == b;
}
inline bool operator==(const DeferredText& a, const DeferredText& b)
{
    return a.text() == b.text();
}

} // namespace cv::model
