#pragma once

#include <QString>

namespace cv::document
{
class UserDefaults;
}

namespace cv::exchange
{

// The XML import window without its widgets: the file to import and the cover folder, both
// remembered in the user's settings, and where the comics go.
class XMLImportSettings
{
public:
    static constexpr char kFileKey[] = "kPreferencesXMLImportXMLFilePath";
    static constexpr char kCoverFolderKey[] = "kPreferencesXMLImportCoverDirectoryPath";

    // Reads both paths; each one missing is the Desktop folder.
    explicit XMLImportSettings(document::UserDefaults& defaults);

    QString importFileName() const { return m_importFileName; }
    void setImportFileName(const QString& path);
    QString coverDirectory() const { return m_coverDirectory; }
    void setCoverDirectory(const QString& path);

    // 0: the open database; 1: a new one.
    int databaseSelection() const { return m_databaseSelection; }
    void setDatabaseSelection(int selection) { m_databaseSelection = selection; }

    // A file (or folder) is at the import path.
    bool importButtonEnabled() const;

private:
    document::UserDefaults& m_defaults;
    QString m_importFileName;
    QString m_coverDirectory;
    int m_databaseSelection = 0;
};

} // namespace cv::exchange
