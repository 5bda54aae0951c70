#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace cv::exchange::DelimitedText
{

// The codes of the text export and import windows.
QString delimiterString(int code);      // 0 ";", 1 ",", 2 TAB, 3 " ", others ","
QString qualifierString(int code);      // 2 none, 1 "'", others a double quote
QString lineBreakReplacement(int code); // 1 a line feed, others a space

// One line: every field between qualifiers, a qualifier inside a value doubled (RFC 4180), the
// fields joined by the delimiter; line breaks inside values replaced (CR LF, then LF, then CR).
// No line end.
QString joinFields(const QStringList& fields, const QString& delimiter, const QString& qualifier,
                   const QString& lineBreak);

// Reads records from delimited UTF-8 text the way RFC 4180 does: a field opened by the qualifier
// runs to the next single qualifier, so delimiters, line breaks and doubled qualifiers ("") stay
// in it; CR LF counts as LF; blank lines are skipped. Reads one record at a time.
class RecordReader
{
public:
    static constexpr qsizetype kMaxRecordBytes = 1024 * 1024;

    RecordReader(QIODevice& device, QString delimiter, QString qualifier);

    // The next record's fields; nothing at the end (or after an error).
    std::optional<QStringList> next();
    // Why reading stopped early: a record over kMaxRecordBytes or bytes that are not UTF-8.
    QString error() const { return m_error; }

private:
    std::optional<QByteArray> nextPhysicalLine();
    QStringList split(const QString& record, bool* complete) const;

    QIODevice& m_device;
    QString m_delimiter;
    QString m_qualifier;
    QString m_error;
};

// Checks a whole file before an import creates anything: UTF-8 throughout, no line over
// RecordReader::kMaxRecordBytes. Empty when it may be imported, else the reason.
QString checkFile(const QString& path);

} // namespace cv::exchange::DelimitedText
