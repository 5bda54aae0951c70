#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace cv
{

class CBImageDownload;
class OnlineEnvironment;

// Fetches a match's cover so the user can look at it before linking. Only web addresses are
// fetched, within the image size cap; the picture lands in the preview folder under a name of our
// own, never one a server suggests, and is removed again when this object goes (with the window).
// One download at a time.
class LinkCoverDownload : public QObject
{
    Q_OBJECT
public:
    // `previewFolder` must exist; the environment must outlive the download.
    LinkCoverDownload(OnlineEnvironment& environment, QString previewFolder,
                      QObject* parent = nullptr);
    ~LinkCoverDownload() override;

    // The front (1) or back (2) cover address of a match's details; empty when there is none
    // or it is not a web address.
    static QString coverAddress(const QString& detailXML, int coverType);

    // Starts fetching `address`; does nothing while a download runs.
    void start(const QString& address);
    bool isRunning() const;

signals:
    // The saved picture inside the preview folder.
    void finished(const QString& path);
    void failed();

private:
    void onFinished(const QString& temporaryPath);

    CBImageDownload* m_download = nullptr;
    QString m_previewFolder;
    QString m_address;
    QStringList m_saved;
};

} // namespace cv
