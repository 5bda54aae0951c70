/*
 * Gives tests an in-memory list of user-defined fields, a comic registry that reads them, and a
 * support log limited to one test. SetsRegistry hands its shared UserFields to the base class, so
 * fields added or removed later change the same source. Lookups answer copies.
 */
#include "support/folders/SetsRegistry.h"

#include "foundation/CBDebugger.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv::folders::test
{

std::optional<UserDefinedFieldRows> UserFields::findByMetaKey(const QString& metaKey) const
{
    const auto found = std::find_if(m_fields.begin(), m_fields.end(),
                                    [&](const auto& field) { return field.metaKey == metaKey; });
    return found == m_fields.end() ? std::nullopt : std::optional(*found);
}

std::optional<UserDefinedFieldRows> UserFields::findByFieldName(const QString& name) const
{
    const auto found = std::find_if(m_fields.begin(), m_fields.end(),
                                    [&](const auto& field) { return field.fieldName == name; });
    return found == m_fields.end() ? std::nullopt : std::optional(*found);
}

void UserFields::add(const QString& metaKey, const QString& fieldName)
{
    UserDefinedFieldRows field;
    field.metaKey = metaKey;
    field.fieldName = fieldName;
    field.fieldType = 1;
    field.folder.displayName = fieldName;
    field.folder.className = u"CBUserDefinedLookupItem"_s;
    field.folder.entityName = u"UserDefinedLookupItem"_s;
    // The folder key is the column key with a prefix: "x1" gives "dfx1".
    field.folder.metadataKey = u"df"_s + metaKey;
    field.column.columnKey = metaKey;
    field.column.columnHeader = fieldName;
    m_fields.push_back(field);
}

void UserFields::remove(const QString& metaKey)
{
    std::erase_if(m_fields, [&](const auto& field) { return field.metaKey == metaKey; });
}

SetsRegistry::SetsRegistry()
{
    // Run from this constructor's body, so a call to supportFolder reaches the override and
    // m_folder already exists.
    init();
    awakeFromNib();
    setUserDefinedFieldSource(userFields);
}

void SetsRegistry::renameField(const QString& label, const QString& newLabel)
{
    // The label only serves to find the ID; the new label is stored under that ID.
    setFieldNameMetadataForKey(fieldNameMetadataForFieldName(label).fieldID, newLabel);
}

DebugLog::DebugLog()
{
    // The old log is closed and deleted first, so text() starts without earlier entries.
    CBDebugger::closeSharedDebugger();
    QFile::remove(CBDebugger::defaultFilePath());
    CBDebugger::enableDebugger(true);
}

DebugLog::~DebugLog()
{
    CBDebugger::closeSharedDebugger();
    CBDebugger::enableDebugger(false);
    QFile::remove(CBDebugger::defaultFilePath());
}

QString DebugLog::text() const
{
    QFile file(CBDebugger::defaultFilePath());
    // An unreadable or missing log also gives an empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace cv::folders::test
