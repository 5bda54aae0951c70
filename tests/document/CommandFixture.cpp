/*
 * Makes a new package in a temporary folder and attaches a context to its store; the destructor
 * takes both down through detach(), as reopen() does.
 */
#include "CommandFixture.h"

#include "document/UserDefaults.h"

namespace cv::test
{

QVariant PackageEnvironment::userDefault(const QString& key) const
{
    const QVariant own = preferences ? preferences->value(key) : QVariant();
    return own.isValid() ? own : userDefaults->value(key);
}

CommandFixture::CommandFixture()
    : m_mapping(model::entityRegistry())
    , m_userDefaults(std::make_unique<document::UserDefaults>(QString()))
    , m_undo(environment.undo)
{
    m_packagePath = m_dir.filePath(QStringLiteral("Collection.vdxp"));
    document::DatabasePackage package(m_packagePath);
    document::PackageError error;
    m_store = package.create(m_mapping, m_preferences, {}, &error);
    // Undo registration starts off; a test that checks undo turns it on.
    environment.undo.enabled = false;
    attach();
}

CommandFixture::~CommandFixture()
{
    detach();
}

} // namespace cv::test
