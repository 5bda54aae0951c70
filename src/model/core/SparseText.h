#pragma once

#include <QString>

#include <memory>

namespace cv::model
{

// A text member most objects of a class leave nil: one pointer in the object, with the text
// itself allocated only once a value (even an empty one) is set. A large collection loads
// thousands of objects whose rarely used texts then cost eight bytes each instead of a whole
// string header, and nothing to build or tear down. Reads give a `const QString&` as a plain
// member does, nil and empty kept apart.
class SparseText
{
public:
    SparseText() = default;
    SparseText(const QString& text) { set(text); }
    SparseText(QString&& text) { set(std::move(text)); }
    SparseText(const SparseText& other) { set(other.text()); }
    SparseText(SparseText&&) noexcept = default;
    ~SparseText() = default;

    SparseText& operator=(const SparseText& other)
    {
        if (this != &other)
            set(other.text());
        return *this;
    }
    SparseText& operator=(SparseText&&) noexcept = default;
    SparseText& operator=(const QString& text)
    {
        set(text);
        return *this;
    }
    SparseText& operator=(QString&& text)
    {
        set(std::move(text));
        return *this;
    }

    const QString& text() const { return m_text ? *m_text : nil(); }
    operator const QString&() const { return text(); }

    bool isNull() const { return !m_text; }
    bool isEmpty() const { return !m_text || m_text->isEmpty(); }
    void clear() { m_text.reset(); }
    // Whether a value is held: the block is allocated.
    bool isAllocated() const { return m_text != nullptr; }
    // Hands the held block over, leaving nil.
    std::unique_ptr<QString> take() { return std::move(m_text); }

private:
    static const QString& nil()
    {
        static const QString none;
        return none;
    }
    template <class S>
    void set(S&& text)
    {
        if (text.isNull())
            m_text.reset();
        else if (m_text)
            *m_text = std::forward<S>(text);
        else
            m_text = std::make_unique<QString>(std::forward<S>(text));
    }

    std::unique_ptr<QString> m_text;
};

inline bool operator==(const SparseText& a, const QString& b)
{
    return a.text() == b;
}
inline bool operator==(const SparseText& a, const SparseText& b)
{
    return a.text() == b.text();
}

} // namespace cv::model
