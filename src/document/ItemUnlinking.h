#pragma once

namespace cv::document
{

class DocumentPort;
class MainWindowPort;

// The Unlink command: the selected items (and a trade paperback's sections) lose their online
// id, which becomes "0"; an item counts as edited only when it had an id before.
class ItemUnlinking
{
public:
    ItemUnlinking(DocumentPort& document, MainWindowPort& window);

    // Answers how many items were unlinked.
    int unlinkSelectedRootItems();

private:
    DocumentPort& m_document;
    MainWindowPort& m_window;
};

} // namespace cv::document
