#include "support/storeprobe/StoreProbe.h"

#include <QProcess>

namespace cv::test
{

std::vector<QStringList> StoreProbe::Answer::rows() const
{
    std::vector<QStringList> rows;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.push_back(line.split(QLatin1Char('\t')));
    return rows;
}

StoreProbe::Answer StoreProbe::exclusive(const QString& file)
{
    return run({QStringLiteral("exclusive"), file});
}

StoreProbe::Answer StoreProbe::query(const QString& file, const QString& sql)
{
    return run({QStringLiteral("query"), file, sql});
}

StoreProbe::Answer StoreProbe::run(const QStringList& arguments)
{
    QProcess probe;
    probe.start(QStringLiteral(CV_STORE_PROBE_PATH), arguments);
    Answer answer;
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit) {
        probe.kill();
        probe.waitForFinished();
        answer.errors = QStringLiteral("store_probe did not finish: %1").arg(probe.errorString());
        return answer;
    }
    answer.exitCode = probe.exitCode();
    answer.output = QString::fromUtf8(probe.readAllStandardOutput());
    answer.errors = QString::fromUtf8(probe.readAllStandardError());
    return answer;
}

} // namespace cv::test
