/*
 * Turns an entry name into path components or a reason to refuse it, and tracks which paths the
 * entries of one archive take up. Parsing comes first, since claiming relies on plain, non-empty
 * components. Claims build up from call to call, so each archive needs its own ZipEntryClaims.
 */
#include "foundation/ZipEntryName.h"

namespace cv::zipdetail
{

namespace
{

ZipEntryPath refused(const QString& name, const QString& why)
{
    ZipEntryPath path;
    path.error = QStringLiteral("entry \"%1\" %2").arg(name, why);
    return path;
}

} // namespace

ZipEntryPath parseZipEntryName(const QString& name)
{
    if (name.isEmpty())
        return refused(name, QStringLiteral("has an empty name"));
    if (name.startsWith(QLatin1Char('/')))
        return refused(name, QStringLiteral("has an absolute path"));
    // Archivers on Windows write backslashes as separators; taken literally they would make
    // odd file names here, taken as separators they could hide a "..".
    if (name.contains(QLatin1Char('\\')))
        return refused(name, QStringLiteral("contains a backslash"));
    if (name.contains(QChar(0)))
        return refused(name, QStringLiteral("contains a NUL character"));

    ZipEntryPath path;
    path.isFolder = name.endsWith(QLatin1Char('/'));
    // Only one slash comes off: "a//" leaves "a/", which splits into "a" and "" and is refused
    // below.
    const QString body = path.isFolder ? name.chopped(1) : name;
    path.components = body.split(QLatin1Char('/'));
    for (const QString& component : std::as_const(path.components)) {
        if (component == QLatin1String(".."))
            return refused(name, QStringLiteral("leads out of its folder with \"..\""));
        if (component.isEmpty() || component == QLatin1String("."))
            return refused(name, QStringLiteral("has an empty or \".\" path component"));
    }
    return path;
}

bool ZipEntryClaims::claim(const ZipEntryPath& entry)
{
    const QString path = entry.relativePath();
    if (m_files.contains(path) || m_folderEntries.contains(path))
        return false;
    // After "a/b", a file "a" fails here, while the folder entry "a/" is still accepted, once.
    if (!entry.isFolder && m_folders.contains(path))
        return false;
    QString ancestor;
    for (qsizetype i = 0; i + 1 < entry.components.size(); ++i) {
        if (i > 0)
            ancestor += QLatin1Char('/');
        ancestor += entry.components.at(i);
        // For "a/b/c" this looks at "a" and then "a/b"; the full path was tested above.
        if (m_files.contains(ancestor))
            return false;
        m_folders.insert(ancestor);
    }
    if (entry.isFolder) {
        m_folderEntries.insert(path);
        m_folders.insert(path);
    } else {
        m_files.insert(path);
    }
    return true;
}

} // namespace cv::zipdetail
