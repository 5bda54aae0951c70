/*
 * Runs an export as a chain of zero-delay timer calls: start() opens the file and the writer and
 * writes the head, step() writes items until its time is up and queues itself again, and the last
 * step writes the tail, closes and commits. Each outcome is reported through finish(). m_writer
 * doubles as the running flag, so a timer call that arrives after the end does nothing.
 */
#include "exchange/ExportJob.h"

#include "exchange/CBXMLWriter.h"
#include "exchange/ExportFile.h"

#include <QTimer>

namespace cv::exchange
{

namespace
{

// Long enough to render many items per turn, short enough that the sheet stays responsive.
constexpr qint64 kStepMilliseconds = 30;

} // namespace

ExportJob::ExportJob(QObject* parent)
    : QObject(parent)
{
}

ExportJob::~ExportJob() = default;

void ExportJob::start(const QString& target, Steps steps, bool xmlDeclaration)
{
    m_steps = std::move(steps);
    m_next = 0;
    m_cancelled = false;
    m_file = std::make_unique<ExportFile>(target);
    if (!m_file->ok()) {
        finish({ExportOutcome::Kind::Failed, m_file->errorString()});
        return;
    }
    m_writer = std::make_unique<CBXMLWriter>(m_file->temporaryPath(), xmlDeclaration);
    if (m_writer->failed()) {
        finish({ExportOutcome::Kind::Failed, m_writer->errorString()});
        return;
    }
    if (m_steps.head)
        m_steps.head(*m_writer);
    QTimer::singleShot(0, this, &ExportJob::step);
}

void ExportJob::cancel()
{
    m_cancelled = true;
}

void ExportJob::runToEnd()
{
    while (m_writer)
        step();
}

void ExportJob::step()
{
    if (!m_writer)
        return;
    if (m_cancelled) {
        finish({ExportOutcome::Kind::Cancelled});
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const int count = m_steps.count;
    const auto items = [&] {
        while (m_next < count && !m_writer->failed()) {
            m_steps.item(*m_writer, m_next);
            ++m_next;
            // The clock is read after an item, so even very slow items cannot keep a turn from
            // making headway.
            if (clock.elapsed() >= kStepMilliseconds)
                break;
        }
    };
    if (m_steps.turn)
        m_steps.turn(items);
    else
        items();
    if (m_writer->failed()) {
        finish({ExportOutcome::Kind::Failed, m_writer->errorString()});
        return;
    }
    // 100 of 400 items give 25; with no items nothing is reported, but the tail is still written.
    if (count > 0)
        emit progress(100.0 * m_next / count,
                      m_steps.message ? m_steps.message(m_next, count) : QString());
    if (m_next < count) {
        QTimer::singleShot(0, this, &ExportJob::step);
        return;
    }
    if (m_steps.tail)
        m_steps.tail(*m_writer);
    // Closed and checked before the commit, so output that fails only at this point does not
    // replace the target.
    if (!m_writer->close()) {
        finish({ExportOutcome::Kind::Failed, m_writer->errorString()});
        return;
    }
    m_writer.reset();
    if (!m_file->commit()) {
        finish({ExportOutcome::Kind::Failed, m_file->errorString()});
        return;
    }
    finish({ExportOutcome::Kind::Written, {}, m_next});
}

void ExportJob::finish(ExportOutcome outcome)
{
    if (outcome.kind != ExportOutcome::Kind::Written)
        outcome.written = m_next;
    m_writer.reset();
    if (m_file)
        m_file->discard();
    m_file.reset();
    // Emitted last, with writer and file gone, so a slot sees isRunning() false and may call
    // start() again.
    emit finished(outcome);
}

} // namespace cv::exchange

#include "moc_ExportJob.cpp"
