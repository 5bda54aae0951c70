#pragma once

#include "exchange/CBFileLink.h"

#include <QStringList>

namespace cv::exchange
{

// Moves the images that lie on the wrong side of the image-folder setting: into the external
// folder when new images go there ("kPreferencesSaveImageIn" 2), else into the internal one.
// A target that already exists is reused when it holds the same bytes and otherwise gets a name
// of its own; sources are removed only once the records pointing at the copies are saved.
class ImageMove
{
public:
    ImageMove(model::Context& context, const CBApplicationDelegate& registry);

    // Where the images go; empty when the setting names the external folder but none is set
    // (nothing moves then).
    QString destination() const;
    // The images to move, in the order gathered.
    std::vector<CBFileLink> gather() const;
    // Every image reference of the database, before its file is looked at (a long gathering
    // goes through them a few at a time), and whether one of them is to move.
    std::vector<CBFileLink> candidates() const;
    // The same, read a slice of records at a time.
    ReferenceReading readCandidates() const;
    bool needsMove(const CBFileLink& link) const;

    // Copies one image to the destination and points its record at the copy; the source is
    // queued for removal. False when nothing changed.
    bool moveFileTo(CBFileLink& link, const QString& destination);
    // Saves the records, then removes the queued sources when asked; false (nothing removed)
    // when the save fails, with the reason.
    bool saveAndRemoveSources(bool deleteOriginals, QString* error);

    static QString summary(int moved);

private:
    model::Context& m_context;
    const CBApplicationDelegate& m_registry;
    FileLinkScan m_scan;
    QStringList m_sources;
};

} // namespace cv::exchange
