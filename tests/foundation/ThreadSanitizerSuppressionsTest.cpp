#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;

// The suppression file hides Qt's own hand-overs between its threads. It must not hide a race in
// which a thread of ours writes pixels that Qt Gui then reads: the helper program stages five of
// them (Qt copying, comparing, mirroring and painting an image) and each must be reported under
// the file.
TEST(ThreadSanitizerSuppressionsTest, RacesOfOurThreadsAgainstQtsReadsAreReported)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "only meaningful in a build with the thread sanitizer";
#else
    QProcess races;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TSAN_OPTIONS"_s, QString::fromUtf8("suppressions=" CV_TSAN_SUPPRESSIONS
                                                            " halt_on_error=0 exitcode=0"));
    races.setProcessEnvironment(environment);
    races.start(QString::fromUtf8(CV_QT_READS_OUR_WRITES), {});
    ASSERT_TRUE(races.waitForFinished(120000)) << races.errorString().toStdString();
    const QString output = QString::fromUtf8(races.readAllStandardError());
    ASSERT_TRUE(output.contains(u"cases: 5"_s)) << output.toStdString();

    // What follows each "case:" line up to the next belongs to that case.
    const QStringList sections = output.split(u"case: "_s).mid(1);
    ASSERT_EQ(sections.size(), 5) << output.toStdString();
    for (const QString& section : sections)
        EXPECT_TRUE(section.contains(u"WARNING: ThreadSanitizer: data race"_s))
            << "not reported: " << section.section(u'\n', 0, 0).toStdString();
#endif
}

} // namespace
} // namespace cv
