#pragma once

namespace cv::document
{

class DocumentPort;
class MainWindowPort;

// The item list's "Move to Wish List" and "Move to Collection" commands: every selected item takes
// the status, counts as edited, and the database is saved once.
class CollectionStatusMoves
{
public:
    static constexpr int kWanted = 1;
    static constexpr int kInCollection = 2;

    CollectionStatusMoves(DocumentPort& document, MainWindowPort& window);

    // Answers how many items moved.
    int moveToWish() { return moveSelectedTo(kWanted); }
    int moveToCollection() { return moveSelectedTo(kInCollection); }

private:
    int moveSelectedTo(int status);

    DocumentPort& m_document;
    MainWindowPort& m_window;
};

} // namespace cv::document
