#pragma once

#include "registry/CBComicApplicationDelegate.h"
#include "registry/UserDefinedFieldSource.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace cv::folders::test
{

// The user-defined fields of an open database; tests add and delete fields while sets are stored.
class UserFields : public UserDefinedFieldSource
{
public:
    std::optional<UserDefinedFieldRows> findByMetaKey(const QString& metaKey) const override;
    std::optional<UserDefinedFieldRows> findByFieldName(const QString& name) const override;
    std::vector<UserDefinedFieldRows> fields() const override { return m_fields; }

    // A pick-list field (type 1) with its folder and list-column rows.
    void add(const QString& metaKey, const QString& fieldName);
    void remove(const QString& metaKey);

private:
    std::vector<UserDefinedFieldRows> m_fields;
};

// The comic registry with its field names read from a private folder and the user-defined
// fields of `userFields`.
class SetsRegistry : public CBComicApplicationDelegate
{
public:
    SetsRegistry();

    // Gives the built-in field with this label a new one, as the field-names window does.
    void renameField(const QString& label, const QString& newLabel);

    std::shared_ptr<UserFields> userFields = std::make_shared<UserFields>();

protected:
    QString supportFolder() const override { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// Switches the support log on for one test and reads what it wrote.
class DebugLog
{
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    QString text() const;
};

} // namespace cv::folders::test
