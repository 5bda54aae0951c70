#pragma once

namespace cv::model
{
class CBCollectible;
}

namespace cv::document
{

class DocumentPort;
class MainWindowPort;

// The Duplicate command: a copy of the item the details view shows, with its own UniqueID and
// NimboraHash, the original's owner, tags and user-defined values and its own search text, saved
// and selected at the list's reload.
class ItemDuplication
{
public:
    ItemDuplication(DocumentPort& document, MainWindowPort& window);

    // The copy; nullptr when no item is shown.
    model::CBCollectible* duplicateItem();

private:
    DocumentPort& m_document;
    MainWindowPort& m_window;
};

} // namespace cv::document
