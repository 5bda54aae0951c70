#pragma once

#include "online/SearchTabPresenter.h"

#include <QStringList>

namespace cv
{

// The barcode tab without its widgets: every scanned code, and with the queue pane open every
// typed one, becomes one queued series query; with the pane collapsed a typed code is searched at
// once. A reply's issue whose barcode is the searched code is checked and selected. With the
// queue pane open an add takes the checked issues of every searched query.
class BarcodeTabPresenter : public SearchTabPresenter
{
    Q_OBJECT

public:
    static constexpr char kClassName[] = "CBComicSearchBarcodeController";

    explicit BarcodeTabPresenter(const SearchResultServices& services, QObject* parent = nullptr);

    // The code that is searched for a typed or scanned text: spaces removed; a book code (978 or
    // 979) keeps its prefix and its first twelve digits and gets its check digit computed anew.
    // Null when a book code has no such form (too short, or a non-digit).
    static QString searchCode(const QString& text);

    enum class QueueOutcome { Queued, Empty, AlreadyQueued, NoBookCode };
    // Queues one query for the code unless an equal one is queued already.
    QueueOutcome queueCode(const QString& text);
    // A burst of scans: one query per new code, in order; answers how many were queued.
    int receiveBarcodes(const QStringList& codes);
    // With the queue pane collapsed, the search button: while a search runs it cancels it and
    // answers false; otherwise it searches the typed code at once, outside the queue. False
    // for a text that gives no code.
    bool searchCodeNow(const QString& text);
    // The user's line for an outcome; empty for a queued code.
    static QString outcomeText(QueueOutcome outcome);

protected:
    void didShowReply(CBSearchComic& search) override;
    bool addsShowAllRows() const override;
};

} // namespace cv
