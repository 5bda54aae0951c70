/*
 * Runs the probe program once per call and turns its exit code and two output streams into an
 * Answer. The public calls only build the argument list; run() forks, collects both streams
 * through pipes under one 30 s deadline, then reaps the child. An Answer starts out as Failed, so
 * each early return reports a failure without setting a code.
 */
#include "support/storeprobe/StoreProbe.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace cv::test
{

std::vector<QStringList> StoreProbe::Answer::rows() const
{
    std::vector<QStringList> rows;
    // The output ends in a newline, so the empty last piece has to be skipped: "a\tb\nc\td\n"
    // gives two rows of two columns.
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
    // Started with fork, not QProcess: Qt starts a child with a vfork-like clone that shares this
    // process's memory until the exec, so the child's calls run the thread sanitizer's records of
    // the calling thread from the other process. It then loses the locks it knew and reports
    // races under them in later tests.
    std::vector<QByteArray> words{QByteArray(CV_STORE_PROBE_PATH)};
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    // argv only points into the bytes that words owns. Both are built before the fork, which
    // leaves the child nothing but plain system calls to make.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Answer answer;
    int out[2];
    int err[2];
    if (pipe(out) != 0)
        return answer;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return answer;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the parent, and 127 is none of the probe's own codes.
        _exit(127);
    }
    // While the parent kept a write end open, read() would never report the end of the stream and
    // the loop would run to its deadline.
    close(out[1]);
    close(err[1]);
    QByteArray streams[2];
    // Both pipes are watched together, since a child blocked on a full error pipe would never
    // finish the output being read.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child > 0 && open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        if (poll(fds, 2, int(left)) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                streams[i].append(buffer, got);
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll() skips negative descriptors, and the closing loop below uses the same mark
                // to avoid a second close.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    int status = 0;
    // Streams still open here mean a timeout or a failed poll; without the kill, waitpid could
    // block for good.
    if (child > 0 && open > 0)
        kill(child, SIGKILL);
    // The failed fork is tested first because waitpid(-1) would wait for any child of this
    // process.
    if (child < 0 || waitpid(child, &status, 0) != child || open > 0 || !WIFEXITED(status)) {
        answer.errors = QStringLiteral("store_probe did not finish");
        return answer;
    }
    answer.exitCode = WEXITSTATUS(status);
    answer.output = QString::fromUtf8(streams[0]);
    answer.errors = QString::fromUtf8(streams[1]);
    return answer;
}

} // namespace cv::test
