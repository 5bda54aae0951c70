#include "app/session/OpenDocumentFields.h"

#include "document/CBComicDocument.h"
#include "registry/CBApplicationDelegate.h"
#include "registry/UserDefinedFieldRegistry.h"

#include <memory>

namespace cv::app
{

OpenDocumentFields::OpenDocumentFields(CBApplicationDelegate& registry,
                                       document::CBComicDocument& document, QObject* parent)
    : QObject(parent)
    , m_registry(registry)
    , m_source(&document.userDefinedFields())
{
    // The document owns its registry; the pointer shares no ownership, the window's lifetime
    // bounds its use.
    m_registry.setUserDefinedFieldSource(
        std::shared_ptr<const UserDefinedFieldSource>(std::shared_ptr<void>(), m_source));
}

OpenDocumentFields::~OpenDocumentFields()
{
    // A window bound later may have put its own database's fields in place.
    if (m_registry.userDefinedFieldSource().get() == m_source)
        m_registry.setUserDefinedFieldSource(nullptr);
}

} // namespace cv::app

#include "moc_OpenDocumentFields.cpp"
