#pragma once

#include "online/CBImageKeyword.h"
#include "online/CBImageParam.h"
#include "online/CBSearch.h"

#include <QList>

#include <memory>

namespace cv
{

// The cover image search: a query whose request is an XML document of typed keywords and named
// parameters, sent scrambled to the cover-search service of the XML host; the reply lists
// pictures (CBSearchResultImage::searchResultsFromXML). The same query tells the service, through
// notifyServer(), which picture the user took. One query serves every search of a window.
class CBImageSearch : public CBSearch
{
    Q_OBJECT
public:
    explicit CBImageSearch(OnlineEnvironment& environment, QObject* parent = nullptr);
    // A query with status "Not Searched".
    static std::unique_ptr<CBImageSearch> newSearch(OnlineEnvironment& environment);

    static constexpr int kMaxResults = 40;

    QList<CBImageKeyword> keywords() const { return m_keywords; }
    void setKeywords(const QList<CBImageKeyword>& keywords) { m_keywords = keywords; }
    QList<CBImageParam> imageParams() const { return m_imageParams; }
    void setImageParams(const QList<CBImageParam>& params) { m_imageParams = params; }
    QList<CBImageParam> notificationParams() const { return m_notificationParams; }
    void setNotificationParams(const QList<CBImageParam>& params) { m_notificationParams = params; }

    // Cover searches have no children to fetch.
    int detailsQueryType() const override { return 0; }
    // The search address (the type is not used); empty when the XML host is not set.
    QString makeQueryForType(int queryType) const override;

    // The request documents before scrambling.
    QString searchRequestXML() const;
    QString notificationXML() const;
    // The notification address; empty when the XML host is not set.
    QString notificationAddress() const;

    // Sends the notification and forgets it: nobody waits for the answer, and it runs on when the
    // query is gone. Does nothing without notification parameters or an address.
    void notifyServer() const;

    void headerToXMLWriter(QString& buffer, const QString& action) const;
    void paramsToXMLWriter(QString& buffer) const;
    static void footerToXMLWriter(QString& buffer);

private:
    QList<CBImageKeyword> m_keywords;
    QList<CBImageParam> m_imageParams;
    QList<CBImageParam> m_notificationParams;
};

} // namespace cv
