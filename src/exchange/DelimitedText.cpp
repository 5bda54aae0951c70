/*
 * Writes and reads delimited text. joinFields() makes one line from values, while RecordReader
 * goes the other way: next() fetches physical lines, split() cuts them into fields, and as long as
 * a qualified field is still open another line is added and the whole is split again. checkFile()
 * runs over a file beforehand with the same line limit, so that an unsuitable file is refused
 * before its records are read.
 */
#include "exchange/DelimitedText.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace cv::exchange::DelimitedText
{

QString delimiterString(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral(";");
    case 2:
        return QStringLiteral("\t");
    case 3:
        return QStringLiteral(" ");
    default:
        return QStringLiteral(",");
    }
}

QString qualifierString(int code)
{
    switch (code) {
    case 2:
        return QString();
    case 1:
        return QStringLiteral("'");
    default:
        return QStringLiteral("\"");
    }
}

QString lineBreakReplacement(int code)
{
    return code == 1 ? QStringLiteral("\n") : QStringLiteral(" ");
}

QString joinFields(const QStringList& fields, const QString& delimiter, const QString& qualifier,
                   const QString& lineBreak)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += delimiter;
        QString value = fields[i];
        if (!value.isEmpty()) {
            // CR LF goes first; otherwise the pair would be replaced twice and leave two spaces
            // for one break.
            value.replace(QLatin1String("\r\n"), lineBreak);
            value.replace(QLatin1Char('\n'), lineBreak);
            value.replace(QLatin1Char('\r'), lineBreak);
        }
        // With a double quote as qualifier, the value a"b is written as "a""b", which split()
        // turns back into a"b.
        if (!qualifier.isEmpty())
            value.replace(qualifier, qualifier + qualifier);
        line += qualifier + value + qualifier;
    }
    return line;
}

RecordReader::RecordReader(QIODevice& device, QString delimiter, QString qualifier)
    : m_device(device)
    , m_delimiter(std::move(delimiter))
    , m_qualifier(std::move(qualifier))
{
}

std::optional<QByteArray> RecordReader::nextPhysicalLine()
{
    if (m_device.atEnd())
        return std::nullopt;
    // The limit keeps an endless line out of memory. A piece above kMaxRecordBytes without a line
    // feed is the sign that the line was cut off.
    QByteArray line = m_device.readLine(kMaxRecordBytes + 2);
    if (line.size() > kMaxRecordBytes && !line.endsWith('\n')) {
        m_error = QStringLiteral("A line is longer than 1 MB.");
        return std::nullopt;
    }
    // The line feed has to go first, as only then is the CR of a CR LF the last byte.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Walks the record once with two states, inside or outside a qualified field. For "a""b",c the
// first quote opens, the doubled one adds a quote to the value, the next one closes, and the
// fields are a"b and c. `complete` turns false when the record ends inside a qualified field.
QStringList RecordReader::split(const QString& record, bool* complete) const
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool atStart = true;
    const qsizetype q = m_qualifier.size();
    const qsizetype d = m_delimiter.size();
    for (qsizetype i = 0; i < record.size();) {
        if (quoted) {
            if (q > 0 && QStringView(record).mid(i, q) == m_qualifier) {
                if (QStringView(record).mid(i + q, q) == m_qualifier) {
                    field += m_qualifier;
                    i += 2 * q;
                } else {
                    quoted = false;
                    i += q;
                }
                continue;
            }
            field += record[i++];
            continue;
        }
        // A qualifier opens a field only as its first character; in 5"x it is ordinary text.
        if (atStart && q > 0 && QStringView(record).mid(i, q) == m_qualifier) {
            quoted = true;
            atStart = false;
            i += q;
            continue;
        }
        // The delimiter must not be empty, since the position moves on by its length.
        if (QStringView(record).mid(i, d) == m_delimiter) {
            fields << field;
            field.clear();
            atStart = true;
            i += d;
            continue;
        }
        atStart = false;
        field += record[i++];
    }
    // The last field has no delimiter after it, so it is added here; "a," therefore gives two
    // fields, the second empty.
    fields << field;
    *complete = !quoted;
    return fields;
}

std::optional<QStringList> RecordReader::next()
{
    while (m_error.isEmpty()) {
        std::optional<QByteArray> line = nextPhysicalLine();
        if (!line)
            return std::nullopt;
        // White space alone counts as blank too. Only the start of a record is tested, so blank
        // lines inside a qualified field are kept.
        if (line->trimmed().isEmpty())
            continue;
        QString record = QString::fromUtf8(*line);
        bool complete = false;
        QStringList fields = split(record, &complete);
        // A qualified field that holds a line break goes on on the next line.
        while (!complete) {
            std::optional<QByteArray> more = nextPhysicalLine();
            if (!more)
                break;
            // Puts back the break that nextPhysicalLine() removed; a CR LF inside a field thus
            // becomes a single LF.
            record += QLatin1Char('\n') + QString::fromUtf8(*more);
            if (record.size() > kMaxRecordBytes) {
                m_error = QStringLiteral("A record is longer than 1 MB.");
                return std::nullopt;
            }
            // split() keeps no state between calls, so it starts again from the first character of
            // the longer record.
            fields = split(record, &complete);
        }
        return fields;
    }
    return std::nullopt;
}

QString checkFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("\"%1\" is not a file that can be imported.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file \"%1\" could not be read: %2")
            .arg(path, file.errorString());
    // Checking line by line cannot cut a character in two, because the line feed byte never occurs
    // inside a multi-byte UTF-8 sequence.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(RecordReader::kMaxRecordBytes + 2);
        // Comes before the UTF-8 test, as a line cut at the limit could end inside a character and
        // be reported for the wrong reason.
        if (line.size() > RecordReader::kMaxRecordBytes && !line.endsWith('\n'))
            return QStringLiteral("The file has a line longer than 1 MB; it is not imported.");
        // Bytes that are not UTF-8 come back as replacement characters, so the round trip differs.
        if (QString::fromUtf8(line).toUtf8() != line)
            return QStringLiteral("The file is not UTF-8 text; it is not imported.");
    }
    return {};
}

} // namespace cv::exchange::DelimitedText
