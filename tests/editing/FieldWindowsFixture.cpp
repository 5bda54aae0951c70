/*
 * Puts the registry's field names and the user defaults into one private folder and lets the
 * store's main context read its settings from those defaults.
 */
#include "FieldWindowsFixture.h"

#include "document/UserDefaults.h"

namespace cv::test
{

FieldWindowsFixture::FieldWindowsFixture()
    : registry(std::make_unique<FolderRegistry>(m_support.path()))
    , defaults(std::make_unique<document::UserDefaults>(defaultsPath()))
{
    store.main().setEnvironment(&environment);
}

// Defaulted here because the header only declares UserDefaults, and unique_ptr needs the complete
// type to delete it.
FieldWindowsFixture::~FieldWindowsFixture() = default;

QVariant FieldWindowsFixture::DefaultsEnvironment::userDefault(const QString& key) const
{
    return m_userDefaults.value(key);
}

} // namespace cv::test
