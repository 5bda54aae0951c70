#pragma once

#include <vector>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
} // namespace cv

namespace cv::model
{
class CBComic;
}

namespace cv::document
{

class DocumentPort;
class MainWindowPort;

// Merges comics into a new trade paperback that holds one section per comic, and removes the
// comics. A comic that is itself a paperback is never merged: its own sections would be lost
// with it. The removed comics are recorded for the cloud sync as a removal records them.
class TPBMerge
{
public:
    // `metadata` gives the new paperback its field defaults; may be null.
    TPBMerge(DocumentPort& document, MainWindowPort& window, Alerts& alerts,
             const CBApplicationDelegate* metadata = nullptr);

    // The new paperback; nullptr when fewer than two comics would be merged, or when, with
    // warnings, a paperback is among them or the user declines. Without warnings paperbacks
    // among the comics are left out and nothing is asked.
    model::CBComic* mergeIntoTPB(const std::vector<model::CBComic*>& comics, bool showWarnings);

private:
    bool confirmed(const std::vector<model::CBComic*>& comics, bool showWarnings) const;

    DocumentPort& m_document;
    MainWindowPort& m_window;
    Alerts& m_alerts;
    const CBApplicationDelegate* m_metadata;
};

// An add run started with the add window's add-as-TPB option: the comics this run adds are
// merged into one paperback when it ends. Items added by earlier runs, or selected for other
// reasons, are never part of it.
class AddAsTPBRun
{
public:
    bool addAsTPB() const { return m_addAsTPB; }
    void setAddAsTPB(bool on);

    // An item the running add has just inserted.
    void noteAdded(model::CBComic* comic);

    // The end of the run: with the option on and something added, merges exactly this run's
    // comics without asking and switches the option off. A run that added nothing keeps it.
    // Comics removed meanwhile (no longer among `document`'s items) are left out.
    model::CBComic* finishRun(TPBMerge& merge, DocumentPort& document);

private:
    bool m_addAsTPB = false;
    std::vector<model::CBComic*> m_added;
};

} // namespace cv::document
