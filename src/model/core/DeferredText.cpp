/*
 * Decodes kept UTF-8 bytes at the first read and stores the text for later ones.
 */
#include "model/core/DeferredText.h"

#include <cstring>

namespace cv::model
{

const QString& DeferredText::decoded() const
{
    if (m_kept) {
        int bytes = 0;
        // Copied bytewise, as the count may be unaligned.
        std::memcpy(&bytes, m_kept, sizeof bytes);
        m_text = QString::fromUtf8(m_kept + sizeof bytes, bytes);
        m_kept = nullptr;
    }
    return m_text;
}

} // namespace cv::model
