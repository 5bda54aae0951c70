#include "foundation/AtomicWrite.h"

#include <QSaveFile>

namespace cv
{

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* problem)
{
    const auto fail = [&](const QString& reason) {
        if (problem)
            *problem = QStringLiteral("\"%1\" could not be written: %2").arg(path, reason);
        return false;
    };
    QSaveFile file(path);
    // Unbuffered: a buffered write answers with the full count before anything reached the disk,
    // so a short write on a full disk would only show, if at all, when the file is committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return fail(reason);
        }
        written += n;
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace cv
