/*
 * Lets commands that show windows run without a user interface: a test sets the public answer
 * members before the command and reads the counters and lists after it. Calls return without
 * waiting for a user, so the command goes straight on with the scripted answer. The lists grow
 * with each call and are not cleared, except in the edit sheet, which keeps the last call's items.
 */
#pragma once

// Stand-ins for the windows of other parts of the program: each records what it was asked to
// show and answers as the test scripted it.

#include "document/CommandWindows.h"
#include "document/PackageError.h"

#include <QStringList>

#include <functional>

namespace cv::test
{

class FakeEditSheet : public document::EditSheet
{
public:
    // The vectors are copied but the items are not, so the recorded pointers are good only as long
    // as their objects live.
    void open(const std::vector<model::CBCollectible*>& items,
              const std::vector<model::CBCollectible*>& selected) override
    {
        ++opened;
        lastItems = items;
        lastSelected = selected;
    }
    int opened = 0;
    std::vector<model::CBCollectible*> lastItems;
    std::vector<model::CBCollectible*> lastSelected;
};

class FakeOnlineWindows : public document::OnlineWindows
{
public:
    bool runUpdateSettings() override
    {
        ++settingsShown;
        return confirmSettings;
    }
    // Both lists grow together: linkAndUpdates[i] is the flag passed with links[i].
    void runLink(const document::SearchQueue& searches, bool linkAndUpdate) override
    {
        links.push_back(searches);
        linkAndUpdates.push_back(linkAndUpdate);
    }
    void runUpdate(const document::SearchQueue& searches) override { updates.push_back(searches); }
    // One inner list per call, so two submits of one comic differ from one submit of two.
    void runSubmit(const std::vector<model::CBComic*>& comics) override
    {
        submitted.push_back(comics);
    }

    bool confirmSettings = true;
    int settingsShown = 0;
    std::vector<document::SearchQueue> links;
    std::vector<bool> linkAndUpdates;
    std::vector<document::SearchQueue> updates;
    std::vector<std::vector<model::CBComic*>> submitted;
};

class FakeLoanEditor : public document::LoanEditor
{
public:
    int run(model::CBLoan& loan) override
    {
        ++runs;
        // Runs while the editor counts as open, so a test can change the loan as a user would. It
        // is optional: calling an empty std::function would throw.
        if (beforeClosing)
            beforeClosing(loan);
        return returnCode;
    }
    int returnCode = 1;
    int runs = 0;
    std::function<void(model::CBLoan&)> beforeClosing;
};

class FakeCloudSyncWindows : public document::CloudSyncWindows
{
public:
    LinkAnswer askToLink(const QString& title, const QString& message,
                         const QString& checkboxTitle) override
    {
        // One entry per question, in parameter order: questions[0][2] is the first question's
        // checkbox title.
        questions.append({title, message, checkboxTitle});
        return answer;
    }
    void runSync() override { ++syncRuns; }

    LinkAnswer answer;
    QList<QStringList> questions;
    int syncRuns = 0;
};

class FakeSortFieldDialog : public document::SortFieldDialog
{
public:
    bool run() override
    {
        ++runs;
        return ok;
    }
    bool ok = true;
    int runs = 0;
};

class FakeSavePanel : public document::SavePanel
{
public:
    QString chooseSavePath(const QString& title, const QString& folder, const QString& proposedName,
                           const QString& extension) override
    {
        // Kept in parameter order, so asked[0][2] is the name proposed in the first call.
        asked.append({title, folder, proposedName, extension});
        return answer;
    }
    // Null until a test sets it.
    QString answer;
    QList<QStringList> asked;
};

class FakeDocumentOpening : public document::DocumentOpening
{
public:
    bool openDocument(const QString& packagePath, document::PackageError* error) override
    {
        // Recorded before the outcome is decided, so a refused path is listed too. error is
        // written only on failure, and must then not be null; createDocument() works the same way.
        opened.append(packagePath);
        if (!openSucceeds)
            error->message = QStringLiteral("could not open");
        return openSucceeds;
    }
    bool createDocument(const QString& packagePath, document::PackageError* error) override
    {
        created.append(packagePath);
        if (!createSucceeds)
            error->message = QStringLiteral("The database could not be written.");
        return createSucceeds;
    }
    bool openSucceeds = true;
    bool createSucceeds = true;
    QStringList opened;
    QStringList created;
};

} // namespace cv::test
