#include "document/StoreCopy.h"

#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cv::document::StoreCopy
{

namespace
{

constexpr int kPagesPerStep = 256;
constexpr int kHeaderSize = 100;
constexpr int kUserVersionOffset = 60;

void removePartial(const QString& partial)
{
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
}

bool fail(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
    return false;
}

} // namespace

bool copyFile(const QString& source, const QString& target, QString* problem)
{
    if (!QFileInfo(source).isFile())
        return fail(problem, QStringLiteral("\"%1\" does not exist.").arg(source));
    const QString partial = target + QStringLiteral(".partial");
    removePartial(partial);
    try {
        // Read-only: a connection that may write would fold a journal into the file when it
        // closes, changing a store that has not been looked at yet.
        model::SqliteDatabase db(source, model::SqliteDatabase::Mode::ReadOnly);
        db.backupTo(partial, kPagesPerStep, [](qint64, qint64) { return true; });
    } catch (const model::SqliteError& error) {
        removePartial(partial);
        return fail(problem, QString::fromStdString(error.what()));
    }
    const QString check = integrityCheck(partial);
    if (check != QLatin1String("ok")) {
        removePartial(partial);
        return fail(problem,
                    QStringLiteral("The copy of \"%1\" is not sound: %2").arg(source, check));
    }
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        removePartial(partial);
        return fail(problem, reason);
    }
    return true;
}

QString integrityCheck(const QString& path)
{
    try {
        model::SqliteDatabase db(path, model::SqliteDatabase::Mode::Inspect);
        model::SqliteStatement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
        return check.step() ? check.text(0) : QStringLiteral("no answer");
    } catch (const model::SqliteError& error) {
        return QString::fromStdString(error.what());
    }
}

int recordedSchemaVersion(const QString& path)
{
    // Through SQLite, which reads the file as it lies: the store may be open in this process,
    // and a descriptor of our own on it would drop the process's locks on it when closed.
    if (!QFileInfo(path).isFile())
        return -1;
    try {
        const model::SqliteDatabase db(path, model::SqliteDatabase::Mode::Inspect);
        const QByteArray header = db.readFile(0, kHeaderSize);
        if (header.size() < kHeaderSize)
            return -1;
        quint32 version = 0;
        for (int i = 0; i < 4; ++i)
            version = (version << 8) | quint8(header[kUserVersionOffset + i]);
        return int(version);
    } catch (const model::SqliteError&) {
        return -1;
    }
}

} // namespace cv::document::StoreCopy
