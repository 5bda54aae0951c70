/*
 * Reduces a typed or scanned text to the code that is searched, then either queues a series query
 * for it or searches it at once. Both ways go through searchCode(), so a book code has the same
 * form wherever it enters. When a reply is shown, didShowReply() compares the issues with that
 * same code and checks and selects the match, leaving the other cases to the base class or to the
 * user.
 */
#include "online/BarcodeTabPresenter.h"

#include "foundation/CBDebugger.h"
#include "foundation/ISBN.h"
#include "online/CBSearchComic.h"

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// An ISBN-13 without its check digit.
constexpr qsizetype kBodyDigits = 12;
// A code this long carries the issue's own add-on, so an exact reply names exactly one issue.
constexpr qsizetype kIssueCodeLength = 17;

} // namespace

BarcodeTabPresenter::BarcodeTabPresenter(const SearchResultServices& services, QObject* parent)
    : SearchTabPresenter(QString::fromLatin1(kClassName), services, parent)
{
}

QString BarcodeTabPresenter::searchCode(const QString& text)
{
    // Hyphens are dropped for book codes alone; another code keeps them. "978-0-306-40615-7"
    // becomes "9780306406157" before the conversion, while "978-0306" leaves seven digits and
    // gives a null string.
    QString code = text;
    code.remove(u' ');
    if (!code.startsWith(u"978") && !code.startsWith(u"979"))
        return code;
    code.remove(u'-');
    // Shorter than a Bookland body, the code has no ISBN-13 form to search by.
    if (code.size() < kBodyDigits)
        return {};
    return ISBN::ISBN13String(code);
}

BarcodeTabPresenter::QueueOutcome BarcodeTabPresenter::queueCode(const QString& text)
{
    QString trimmed = text;
    trimmed.remove(u' ');
    if (trimmed.isEmpty()) {
        CV_DEBUG(u"Can not add empty barcode"_s);
        return QueueOutcome::Empty;
    }
    const QString code = searchCode(trimmed);
    if (code.isEmpty())
        return QueueOutcome::NoBookCode;
    // The comparison uses the converted code, so "978-0-306-40615-7" is found as a duplicate of
    // "9780306406157" although the texts differ.
    for (int row = 0; row < queue().count(); ++row) {
        if (queue().searchAt(row)->barcode() == code) {
            CV_DEBUG(u"Barcode already in queue"_s);
            return QueueOutcome::AlreadyQueued;
        }
    }
    enqueue(CBSearchComic::newSearchWithType(services().environment, ComicQuerySeriesSearch,
                                             {{u"barcode"_s, code}, {u"language"_s, u"en"_s}}));
    return QueueOutcome::Queued;
}

bool BarcodeTabPresenter::searchCodeNow(const QString& text)
{
    // The same call serves as start and stop: false here means that a search was ended and the new
    // text was not looked at.
    if (isSearching() || isPassRunning()) {
        CV_DEBUG(u"Should stop searching"_s);
        abandonSearch();
        return false;
    }
    QString trimmed = text;
    trimmed.remove(u' ');
    const QString code = searchCode(trimmed);
    if (code.isEmpty())
        return false;
    CV_DEBUG(u"Searching barcode %1"_s.arg(code));
    searchOutsideQueue(
        CBSearchComic::newSearchWithType(services().environment, ComicQuerySeriesSearch,
                                         {{u"barcode"_s, code}, {u"language"_s, u"en"_s}}));
    return true;
}

int BarcodeTabPresenter::receiveBarcodes(const QStringList& codes)
{
    int queued = 0;
    // A code that is empty, already queued or no book code counts 0 and does not stop the rest of
    // the burst.
    for (const QString& code : codes)
        queued += queueCode(code) == QueueOutcome::Queued ? 1 : 0;
    return queued;
}

QString BarcodeTabPresenter::outcomeText(QueueOutcome outcome)
{
    switch (outcome) {
    case QueueOutcome::Queued:
        return {};
    case QueueOutcome::Empty:
        return tr("Can not add empty barcode");
    case QueueOutcome::AlreadyQueued:
        return tr("Barcode already in queue");
    case QueueOutcome::NoBookCode:
        return tr("Not a valid book code: nothing was searched");
    }
    return {};
}

bool BarcodeTabPresenter::addsShowAllRows() const
{
    // A code matches a few issues of a series; the rest are one double click away.
    return true;
}

void BarcodeTabPresenter::didShowReply(CBSearchComic& search)
{
    const CBSearchResult::Children& rows = shownResults();
    if (rows.size() != 1)
        return;
    CBSearchResult& series = *rows.front();
    const QString code = search.barcode();
    const bool issueCode = search.isResultExactMatch() && code.size() >= kIssueCodeLength;
    // A series with several issues is ambiguous unless the code names one issue. With three
    // issues, an exact reply to a 17-character code goes on to the loop, but a 13-digit code
    // returns with nothing checked.
    if (series.childrenCount() != 1 && !issueCode)
        return;
    for (const auto& issue : series.children()) {
        // Without the test for an empty code, an issue whose barcode detail is empty would count
        // as a match.
        if (!code.isEmpty() && issue->detail(u"issueBarcode"_s) == code) {
            issue->setIsChecked(CBSearchResult::Checked);
            setSelectedResult(issue.get());
            emit selectionRequested(issue.get());
            fetchDetails(*issue);
            return;
        }
    }
    SearchTabPresenter::didShowReply(search);
}

} // namespace cv

#include "moc_BarcodeTabPresenter.cpp"
