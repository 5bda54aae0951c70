#pragma once

#include "online/LinkTarget.h"

#include <QObject>

#include <memory>
#include <vector>

namespace cv
{

class CBApplicationDelegate;
class LinkUpdateCovers;
class OnlineEnvironment;

namespace document
{
class UserDefaults;
}

namespace model
{
class Context;
}

// The link window's changes in the document's main context: online ids written and saved,
// details of a linked match read into the comic (or the paperback section the reply names)
// together with the covers the update settings choose.
class DocumentLinkTarget : public QObject, public LinkTarget
{
    Q_OBJECT
public:
    static constexpr char kAddFilesScreenIsOpenKey[] = "kAddFilesScreenIsOpen";

    // All four must outlive the target. Cover downloads still running when it goes are dropped.
    DocumentLinkTarget(model::Context& context, const CBApplicationDelegate& metadata,
                       const document::UserDefaults& defaults, OnlineEnvironment& environment);
    ~DocumentLinkTarget() override;

    void link(const document::QueuedSearch& target, const QString& onlineId) override;
    void applyDetails(const document::QueuedSearch& target, const QString& detailXML, int queryType,
                      Done done) override;
    bool addFilesScreenIsOpen() const override;

    // The reason the last save failed; empty when it succeeded.
    QString lastSaveError() const { return m_saveError; }

signals:
    // The status text of a cover download for an update.
    void statusChanged(const QString& text);

private:
    void save();

    model::Context& m_context;
    const CBApplicationDelegate& m_metadata;
    const document::UserDefaults& m_defaults;
    OnlineEnvironment& m_environment;
    std::vector<std::unique_ptr<LinkUpdateCovers>> m_downloads;
    QString m_saveError;
};

} // namespace cv
