#pragma once

#include <QObject>

namespace cv
{
class CBApplicationDelegate;
class UserDefinedFieldSource;
} // namespace cv

namespace cv::document
{
class CBComicDocument;
}

namespace cv::app
{

// The application's field tables answer for the open database's user-defined fields while its
// window lives: folder levels, list columns and pick-list editors of those fields resolve only
// through them. The window is deleted before its document closes, so the document's registry
// outlives every lookup made through the window.
class OpenDocumentFields final : public QObject
{
    Q_OBJECT
public:
    OpenDocumentFields(CBApplicationDelegate& registry, document::CBComicDocument& document,
                       QObject* parent);
    ~OpenDocumentFields() override;

    OpenDocumentFields(const OpenDocumentFields&) = delete;
    OpenDocumentFields& operator=(const OpenDocumentFields&) = delete;

private:
    CBApplicationDelegate& m_registry;
    const UserDefinedFieldSource* m_source;
};

} // namespace cv::app
