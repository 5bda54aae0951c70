#pragma once

#include "online/LinkTarget.h"

namespace cv
{

class CBApplicationDelegate;

namespace document
{
class UserDefaults;
}

namespace model
{
class Context;
}

// The link window's changes in the document's main context: online ids written and saved,
// details of a linked match read into the comic (or the paperback section the reply names).
class DocumentLinkTarget : public LinkTarget
{
public:
    static constexpr char kAddFilesScreenIsOpenKey[] = "kAddFilesScreenIsOpen";

    // All three must outlive the target.
    DocumentLinkTarget(model::Context& context, const CBApplicationDelegate& metadata,
                       const document::UserDefaults& defaults);

    void link(const document::QueuedSearch& target, const QString& onlineId) override;
    void applyDetails(const document::QueuedSearch& target, const QString& detailXML,
                      int queryType) override;
    bool addFilesScreenIsOpen() const override;

    // The reason the last save failed; empty when it succeeded.
    QString lastSaveError() const { return m_saveError; }

private:
    void save();

    model::Context& m_context;
    const CBApplicationDelegate& m_metadata;
    const document::UserDefaults& m_defaults;
    QString m_saveError;
};

} // namespace cv
