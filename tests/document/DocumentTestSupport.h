#pragma once

// Folders in the test's private home, and a small store schema that stands in for the
// collection's tables.

#include "model/store/Schema.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

namespace cv::test
{

// A fresh, empty folder under the test home; each call gives a new one.
inline QString freshFolder(const QString& label)
{
    const QString path =
        QStringLiteral("%1/%2-%3")
            .arg(testHome(), label, QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(path);
    return path;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The files whose names start with `prefix` in `folder`.
inline QStringList entriesStartingWith(const QString& folder, const QString& prefix)
{
    return QDir(folder).entryList({prefix + QLatin1Char('*')},
                                  QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

inline model::Schema noteSchema()
{
    model::Schema schema;
    model::TableSpec notes;
    notes.name = QStringLiteral("note");
    notes.columns.emplace_back(QStringLiteral("title"));
    schema.addTable(notes);
    return schema;
}

} // namespace cv::test
