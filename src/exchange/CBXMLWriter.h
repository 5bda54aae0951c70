#pragma once

#include "foundation/XMLExport.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace cv::exchange
{

// Writes an XML file as a stream of UTF-8 text, piece by piece, so that a file of any size is
// written with constant memory. Besides raw writing it offers indented elements with attributes
// and one-line elements with escaped or CDATA content. The caller opens and closes elements in
// order; nothing checks that they balance.
//
// The writer writes where it is told: callers that replace a file the user chose point it at a
// sibling and rename that when it is complete (ExportFile), so a failure never leaves half a file.
class CBXMLWriter
{
public:
    static constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

    // Replaces any file at `path` (a leading "~" is expanded) by a new one that holds the
    // declaration line. When the file cannot be made, failed() is true and writes are dropped.
    explicit CBXMLWriter(const QString& path);
    // `declaration` false: a plain text file (the text export's writer), nothing written first.
    CBXMLWriter(const QString& path, bool declaration);
    ~CBXMLWriter();
    CBXMLWriter(const CBXMLWriter&) = delete;
    CBXMLWriter& operator=(const CBXMLWriter&) = delete;

    // Appends the text as UTF-8, unchanged.
    void writeString(const QString& text);
    void writeBytes(const QByteArray& bytes);

    // "<name a="v">" on its own line at the current depth; values are escaped.
    void startXMLElement(const QString& name, const XMLExport::XMLAttributes& attributes = {});
    // Closes the innermost open element.
    void endXMLElement();
    // One line: start tag, escaped content, end tag; "<name/>" when there is neither attribute
    // nor content.
    void insertXMLElement(const QString& name, const XMLExport::XMLAttributes& attributes,
                          const QString& content);
    // As insertXMLElement, with the content in one CDATA section, unchanged.
    void insertXMLElementWithCData(const QString& name, const XMLExport::XMLAttributes& attributes,
                                   const QString& content);

    // Re-targets the writer at a new file (replaced, declaration written); depth and open
    // elements stay. The same path again does nothing.
    void setFileURL(const QString& path);
    QString fileURL() const { return m_fileURL; }

    // Bytes in the file after the last write.
    quint64 fileLength() const { return m_fileLength; }
    int tabCount() const { return m_tabCount; }
    void setTabCount(int tabCount) { m_tabCount = tabCount; }

    // Flushes and closes the file; false when any write, or the flush, failed.
    bool close();
    // True once the file could not be made or a write failed; the reason in errorString().
    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }

private:
    void open();
    void writeIndent();
    void noteError();
    void insert(const QString& name, const XMLExport::XMLAttributes& attributes,
                const QString& content, bool cdata);

    QString m_fileURL;
    bool m_declaration = true;
    QFile m_file;
    quint64 m_fileLength = 0;
    bool m_oneLiner = false;
    int m_tabCount = 0;
    QStringList m_elementStack;
    bool m_failed = false;
    QString m_error;
};

// Text safe as an attribute value: & < > and " written as entities, nothing else changed.
QString escapedXMLAttribute(const QString& value);

} // namespace cv::exchange
