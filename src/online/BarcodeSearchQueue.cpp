/*
 * Turns scanned codes into series queries and serves them one after another, so a burst of scans
 * never sends two at once. receiveBarcodes() fills the waiting line and starts it if idle; from
 * then on onFinished() files each reply and calls serveNext() again until nothing waits. Served
 * queries stay with their rows until clearFinished(), and queueCheckedResults() hands the checked
 * ones to the add pipeline.
 */
#include "online/BarcodeSearchQueue.h"

#include "online/CBAddController.h"
#include "online/CBSearchComic.h"
#include "online/ComicReplyParser.h"
#include "online/OnlineTexts.h"

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// Walks the row and everything below it. addToQueue() marks a row as added, so a second call over
// the same rows counts 0.
void queueChecked(CBSearchResult& row, CBAddController& controller, int& count)
{
    if (row.isLeaf() && !row.shouldHideCheckBox() && row.isChecked() == CBSearchResult::Checked &&
        !row.didAdd()) {
        controller.addToQueue(row);
        ++count;
    }
    for (const auto& child : row.children())
        queueChecked(*child, controller, count);
}

} // namespace

BarcodeSearchQueue::BarcodeSearchQueue(const SearchResultServices& services,
                                       CBSearchResultOwner* owner, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_owner(owner)
{
}

BarcodeSearchQueue::~BarcodeSearchQueue()
{
    // Disconnecting comes first, so a finish signal sent while cancelling cannot reach a
    // half-destroyed queue.
    if (m_running) {
        m_running->disconnect(this);
        m_running->cancelSearching();
    }
}

void BarcodeSearchQueue::receiveBarcodes(const QStringList& barcodes)
{
    for (QString code : barcodes) {
        code.remove(u' ');
        if (code.isEmpty())
            continue;
        m_waiting.push_back(CBSearchComic::newSearchWithType(
            m_services.environment, ComicQuerySeriesSearch, {{u"barcode"_s, code}}));
    }
    if (!m_running)
        serveNext();
}

void BarcodeSearchQueue::serveNext()
{
    if (m_waiting.empty()) {
        emit queueDidEmpty();
        return;
    }
    m_running = std::move(m_waiting.front());
    m_waiting.pop_front();
    connect(m_running.get(), &CBSearch::searchDidFinish, this,
            [this](CBSearch*, int code) { onFinished(code); });
    m_running->startSearching();
}

void BarcodeSearchQueue::onFinished(int returnCode)
{
    Entry entry;
    entry.search = std::move(m_running);
    entry.search->disconnect(this);
    entry.returnCode = returnCode;
    // Other return codes keep an entry without rows, so a failed query is still listed and the
    // queue moves on.
    if (returnCode == SearchDone || returnCode == SearchCancelled) {
        entry.results = ComicReplyParser::searchResultsFromXML(
            m_services, entry.search->resultXML(), entry.search->queryType(), m_owner);
    }
    // The raw pointer stays valid when the entry is moved or the vector grows, but not after
    // clearFinished().
    CBSearchComic* search = entry.search.get();
    m_finished.push_back(std::move(entry));
    emit searchDidFinish(search, returnCode);
    serveNext();
}

int BarcodeSearchQueue::queueCheckedResults(CBAddController& controller)
{
    int count = 0;
    for (const Entry& entry : m_finished) {
        for (const auto& row : entry.results)
            queueChecked(*row, controller, count);
    }
    return count;
}

void BarcodeSearchQueue::clearFinished()
{
    m_finished.clear();
}

} // namespace cv

#include "moc_BarcodeSearchQueue.cpp"
