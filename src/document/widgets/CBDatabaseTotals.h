#pragma once

#include "document/CBKeyValuePair.h"
#include "ui/CBWindowController.h"

#include <QList>
#include <QPointer>

#include <functional>

class QTableWidget;

namespace cv::document
{

// The Database Totals window: the rows taken when it opened, as a two-column table, and OK.
class CBDatabaseTotals : public CBWindowController
{
    Q_OBJECT
public:
    explicit CBDatabaseTotals(QWidget* parent = nullptr);

    QList<CBKeyValuePair> keyValuePairArray() const { return m_rows; }
    void setKeyValuePairArray(const QList<CBKeyValuePair>& rows);

    // Run when OK is pressed, before the window closes: the product saves the database.
    void setSaveDocument(std::function<void()> save) { m_saveDocument = std::move(save); }

    QTableWidget* mainTableView() const { return m_table; }

public slots:
    void mainOKButtonClicked();

private:
    void fitTableToRows();

    QTableWidget* m_table = nullptr;
    QList<CBKeyValuePair> m_rows;
    std::function<void()> m_saveDocument;
};

// The Database Totals command of one open database: one window at a time, its rows computed only
// when it opens.
class DatabaseTotalsCommand
{
public:
    using RowsSource = std::function<QList<CBKeyValuePair>()>;

    // `mainWindow` is the window the totals centre on; `saveDocument` runs on OK.
    DatabaseTotalsCommand(QWidget* mainWindow, RowsSource rows, std::function<void()> saveDocument);

    // Opens the window and returns when it has closed; false at once, doing nothing, while a
    // totals window is already open.
    bool showDatabaseTotals();

    // The open window; nullptr when none is open.
    CBDatabaseTotals* dbTotalsWindow() const { return m_window; }

private:
    QPointer<QWidget> m_mainWindow;
    RowsSource m_rows;
    std::function<void()> m_saveDocument;
    QPointer<CBDatabaseTotals> m_window;
};

} // namespace cv::document
