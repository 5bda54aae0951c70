#include "document/BackupIndex.h"

#include "foundation/AtomicWrite.h"
#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace cv::document
{

namespace
{

constexpr qint64 kMaximumIndexSize = 64 * 1024 * 1024;

// Whether a package of the database `guid` lies at `path`: a store beside preferences that name
// that identity. What a program still writing to a package moved away leaves at its old place
// (an image folder, a preferences file) is no package, and takes no copies from the moved one.
bool holdsPackageOf(const QString& path, const QString& guid)
{
    if (!QFileInfo(path).isDir() ||
        QDir(path).entryList({QStringLiteral("*_data")}, QDir::Files).isEmpty())
        return false;
    const std::optional<QVariant> preferences =
        PropertyList::read(QDir(path).filePath(QStringLiteral("preferences.plist")));
    return !preferences || guid.isEmpty() ||
           preferences->toMap().value(QStringLiteral("kSyncPersistDBGUID")).toString() == guid;
}

QDateTime recordDate(const BackupRecord& record)
{
    return QDateTime::fromString(record.date, QString::fromLatin1(BackupIndex::kDateFormat));
}

// Reads the elements of one backup record; unknown elements are skipped, and where an element
// stands twice the last one counts.
BackupRecord readRecord(QXmlStreamReader& xml)
{
    BackupRecord record;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (name == u"filename")
            record.filename = text;
        else if (name == u"appversion")
            record.appVersion = text;
        else if (name == u"date")
            record.date = text;
        else if (name == u"nritems")
            record.itemCount = text;
        else if (name == u"folder")
            record.folder = text;
        else if (name == u"package")
            record.package = text;
    }
    return record;
}

BackupDatabase readDatabase(QXmlStreamReader& xml)
{
    BackupDatabase database;
    database.name = xml.attributes().value(QStringLiteral("name")).toString();
    database.guid = xml.attributes().value(QStringLiteral("guid")).toString();
    database.package = xml.attributes().value(QStringLiteral("package")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == u"backup") {
            database.backups.push_back(readRecord(xml));
            // Written before makers were kept: the database's package made it.
            if (database.backups.back().package.isEmpty())
                database.backups.back().package = database.package;
        } else
            xml.skipCurrentElement();
    }
    return database;
}

} // namespace

QString BackupIndex::pathIn(const QString& supportFolder)
{
    return QStringLiteral("%1/%2").arg(supportFolder, QLatin1String(kFileName));
}

BackupIndex BackupIndex::read(const QString& path, const QDateTime& now)
{
    BackupIndex index;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return index;

    QFile file(path);
    if (!info.isFile() || info.size() > kMaximumIndexSize || !file.open(QIODevice::ReadOnly)) {
        index.m_problem = QStringLiteral("The backup index \"%1\" cannot be read.").arg(path);
    } else {
        QXmlStreamReader xml(&file);
        if (xml.readNextStartElement() && xml.name() == u"backups") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"database")
                    index.m_databases.push_back(readDatabase(xml));
                else
                    xml.skipCurrentElement();
            }
        } else if (!xml.hasError()) {
            xml.raiseError(QStringLiteral("no backups element"));
        }
        if (xml.hasError())
            index.m_problem = QStringLiteral("The backup index \"%1\" is damaged: %2 (line %3)")
                                  .arg(path, xml.errorString())
                                  .arg(xml.lineNumber());
    }
    if (index.m_problem.isEmpty())
        return index;

    // What was read of a damaged file is kept only in the file set aside.
    index.m_databases.clear();
    file.close();
    const QString aside =
        QStringLiteral("%1.corrupt-%2").arg(path, now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    if (QFile::rename(path, aside))
        index.m_keptAsidePath = aside;
    qWarning("%s [%i]: %s", "BackupIndex.cpp", __LINE__, qPrintable(index.m_problem));
    return index;
}

bool BackupIndex::write(const QString& path) const
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("backups"));
    for (const BackupDatabase& database : m_databases) {
        xml.writeStartElement(QStringLiteral("database"));
        xml.writeAttribute(QStringLiteral("name"), database.name);
        if (!database.guid.isEmpty())
            xml.writeAttribute(QStringLiteral("guid"), database.guid);
        if (!database.package.isEmpty())
            xml.writeAttribute(QStringLiteral("package"), database.package);
        for (const BackupRecord& record : database.backups) {
            xml.writeStartElement(QStringLiteral("backup"));
            xml.writeTextElement(QStringLiteral("filename"), record.filename);
            xml.writeTextElement(QStringLiteral("appversion"), record.appVersion);
            xml.writeTextElement(QStringLiteral("date"), record.date);
            xml.writeTextElement(QStringLiteral("nritems"), record.itemCount);
            if (!record.folder.isEmpty())
                xml.writeTextElement(QStringLiteral("folder"), record.folder);
            if (!record.package.isEmpty())
                xml.writeTextElement(QStringLiteral("package"), record.package);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    QString problem;
    if (!xml.hasError() && writeFileAtomically(path, bytes, &problem))
        return true;
    qWarning("%s [%i]: %s", "BackupIndex.cpp", __LINE__, qPrintable(problem));
    return false;
}

int BackupIndex::indexOf(const QString& name, const QString& guid, const QString& package) const
{
    const QString wanted = QDir::cleanPath(package);
    // Records of another package that is still in its place are never this package's, even
    // with the same identity: it is a copy, or the original of this copy.
    const auto ours = [&](const BackupDatabase& database) {
        return package.isEmpty() || database.package.isEmpty() ||
               QDir::cleanPath(database.package) == wanted ||
               !holdsPackageOf(database.package, guid);
    };
    const int count = int(m_databases.size());
    if (!guid.isEmpty()) {
        if (!package.isEmpty()) {
            for (int i = 0; i < count; ++i) {
                if (m_databases[i].guid == guid &&
                    QDir::cleanPath(m_databases[i].package) == wanted)
                    return i;
            }
        }
        for (int i = 0; i < count; ++i) {
            if (m_databases[i].guid == guid && ours(m_databases[i]))
                return i;
        }
    }
    // Records written before identities were kept belong to the database of their name.
    for (int i = 0; i < count; ++i) {
        if (m_databases[i].name == name && (m_databases[i].guid.isEmpty() || guid.isEmpty()) &&
            ours(m_databases[i]))
            return i;
    }
    return -1;
}

BackupDatabase& BackupIndex::database(const QString& name, const QString& guid,
                                      const QString& package)
{
    const QString cleanPackage = package.isEmpty() ? QString() : QDir::cleanPath(package);
    const int i = indexOf(name, guid, package);
    if (i < 0) {
        m_databases.push_back({name, guid, {}, cleanPackage});
        return m_databases.back();
    }
    BackupDatabase& found = m_databases[adoptOrphans(i, guid, cleanPackage)];
    found.name = name;
    if (found.guid.isEmpty())
        found.guid = guid;
    if (!cleanPackage.isEmpty())
        found.package = cleanPackage;
    return found;
}

int BackupIndex::adoptOrphans(int into, const QString& guid, const QString& package)
{
    if (guid.isEmpty() || package.isEmpty())
        return into;
    // The copies of this identity whose package is gone (moved here, or a copy of it saved here
    // before the original went) are this package's to list.
    const auto orphan = [&](const BackupDatabase& database) {
        return database.guid == guid && !database.package.isEmpty() &&
               QDir::cleanPath(database.package) != package &&
               !holdsPackageOf(database.package, guid);
    };
    BackupDatabase target = m_databases[size_t(into)];
    std::vector<BackupDatabase> kept;
    std::vector<BackupRecord> adopted;
    int at = into;
    for (int i = 0; i < int(m_databases.size()); ++i) {
        if (i == into) {
            at = int(kept.size());
            kept.push_back({});
        } else if (orphan(m_databases[size_t(i)])) {
            const std::vector<BackupRecord>& records = m_databases[size_t(i)].backups;
            adopted.insert(adopted.end(), records.begin(), records.end());
        } else {
            kept.push_back(m_databases[size_t(i)]);
        }
    }
    if (adopted.empty())
        return into;
    // The package's history first: a copy made in the same second as the last one of the
    // original is the later of the two.
    target.backups.insert(target.backups.begin(), adopted.begin(), adopted.end());
    std::stable_sort(target.backups.begin(), target.backups.end(),
                     [](const auto& a, const auto& b) { return recordDate(a) < recordDate(b); });
    kept[size_t(at)] = std::move(target);
    m_databases = std::move(kept);
    return at;
}

const BackupDatabase* BackupIndex::find(const QString& name, const QString& guid,
                                        const QString& package) const
{
    const int i = indexOf(name, guid, package);
    return i < 0 ? nullptr : &m_databases[i];
}

} // namespace cv::document
