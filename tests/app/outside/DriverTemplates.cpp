/*
 * Keeps one ready-made package per comic count on disk, guarded by a lock file and marked with the
 * modification time and size of the program that made it; a package whose mark differs is deleted
 * and made again through a ChildDriver.
 */
#include "DriverTemplates.h"

#include "ChildDriver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace cv::test
{

using namespace Qt::StringLiterals;

QString sharedRichTemplate(int comics, QString* problem)
{
    const QFileInfo program(QStringLiteral(CV_APP_DRIVER));
    const QString root = QStringLiteral(CV_DRIVER_TEMPLATES);
    const QString name = u"rich-%1"_s.arg(comics);
    // The program's build, so that a rebuilt program makes its package again.
    const QString build = u"%1-%2"_s.arg(program.lastModified().toMSecsSinceEpoch())
                              .arg(program.size());
    QDir().mkpath(root);
    QLockFile lock(root + u'/' + name + u".lock"_s);
    // Making one takes well under this; a lock older than that was left by a killed test.
    lock.setStaleLockTime(10 * 60 * 1000);
    // Waits without a time limit while another process holds the lock. It is released on every
    // return, so a waiting process then finds the finished package.
    if (!lock.lock()) {
        *problem = u"the templates' lock cannot be taken: "_s + root;
        return {};
    }
    const QString folder = root + u'/' + name;
    const QString package = folder + u"/Collection.vdxp"_s;
    QFile made(folder + u"/build"_s);
    if (made.open(QIODevice::ReadOnly) && QString::fromUtf8(made.readAll()) == build)
        return package;
    made.close();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    // Declared before the driver, so that the driver is destroyed, and its process killed, before
    // the home folder goes.
    DriverHome home;
    ChildDriver driver(home);
    const ChildDriver::Reply reply = driver.start(package, comics);
    if (!reply.done) {
        *problem = u"the program could not make its collection: "_s + reply.failure;
        return {};
    }
    // The mark is written last, after a clean quit: a run that fails earlier leaves no matching
    // mark, and the next call starts afresh.
    if (!driver.quit() || !made.open(QIODevice::WriteOnly) || made.write(build.toUtf8()) < 0) {
        *problem = u"the collection made by the program was not kept"_s;
        return {};
    }
    return package;
}

} // namespace cv::test
