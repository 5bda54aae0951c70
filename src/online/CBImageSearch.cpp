/*
 * Turns a list of typed keywords and named parameters into an XML request, scrambles it and places
 * it in the q item of an address on the XML host. Both documents are built by appending to one
 * buffer in a fixed order: declaration, header, content, footer; the header opens elements that
 * only the footer closes. The inherited search code calls makeQueryForType() to get its address
 * and does the sending. notifyServer() sends the second document itself, on a connection that is
 * independent of this query, so it changes none of the search state.
 */
#include "online/CBImageSearch.h"

#include "foundation/CBDebugger.h"
#include "foundation/EscapedStrings.h"
#include "foundation/ProductNames.h"
#include "foundation/Scrambler.h"
#include "online/CBURLConnection.h"
#include "online/OnlineAddress.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "online/OnlineTexts.h"

#include <QNetworkAccessManager>

namespace cv
{

namespace
{

// Only a reservation that saves regrowing the buffer while it is appended to; a longer document
// still grows past it.
constexpr qsizetype kInitialCapacity = 2000;
const QString kSearchPath = QStringLiteral("/findcover_v2.php");
const QString kNotificationPath = QStringLiteral("/find-cover-notify.php");

QString declaration()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

// Writes the content as it is, so a caller with free text must escape it first. The two-argument
// arg() fills both places in one pass, so a "%1" inside the content is not replaced.
QString element(const QString& name, const QString& content)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, content);
}

} // namespace

CBImageSearch::CBImageSearch(OnlineEnvironment& environment, QObject* parent)
    : CBSearch(environment, parent)
{
}

// The result has no parent and belongs to the caller. The status is set here because a newly
// constructed query has an empty one.
std::unique_ptr<CBImageSearch> CBImageSearch::newSearch(OnlineEnvironment& environment)
{
    auto search = std::make_unique<CBImageSearch>(environment);
    search->setSearchStatus(QString::fromLatin1(OnlineTexts::kNotSearched));
    return search;
}

// Leaves pelmora and data open, so footerToXMLWriter() must follow once the content is written.
// The version is cut to three numbers: "2.10" is sent as 2.10.0.
void CBImageSearch::headerToXMLWriter(QString& buffer, const QString& action) const
{
    const std::array<int, 3> version =
        versionNumbers(environment().settings().applicationVersion());
    buffer += QStringLiteral("<pelmora><meta>");
    buffer += QStringLiteral("<appversion>%1.%2.%3</appversion>")
                  .arg(version[0])
                  .arg(version[1])
                  .arg(version[2]);
    buffer += element(QStringLiteral("application"), ProductNames::applicationName());
    buffer += QStringLiteral("<platform>M</platform>");
    buffer += element(QStringLiteral("action"), action);
    buffer += QStringLiteral("</meta><data>");
}

void CBImageSearch::paramsToXMLWriter(QString& buffer) const
{
    buffer += element(QStringLiteral("maxresults"), QString::number(kMaxResults));
    for (const CBImageParam& param : m_imageParams) {
        // Only null texts are skipped. A parameter with an empty value still goes out, as an
        // element without text.
        if (param.hasNameAndValue())
            buffer += element(param.ParamName(),
                              EscapedStrings::cdataEscapedXMLString(param.ParamValue()));
    }
    // Written even when no keyword qualifies, so the search document has its keywords element in
    // every case.
    buffer += QStringLiteral("<keywords>");
    for (const CBImageKeyword& keyword : m_keywords) {
        if (keyword.hasTypeAndValue())
            buffer += QStringLiteral("<keyword type=\"%1\">%2</keyword>")
                          .arg(keyword.KeywordType(),
                               EscapedStrings::cdataEscapedXMLString(keyword.KeywordValue()));
    }
    buffer += QStringLiteral("</keywords>");
}

void CBImageSearch::footerToXMLWriter(QString& buffer)
{
    buffer += QStringLiteral("</data></pelmora>");
}

QString CBImageSearch::searchRequestXML() const
{
    QString buffer;
    buffer.reserve(kInitialCapacity);
    buffer += declaration();
    headerToXMLWriter(buffer, QStringLiteral("searchimages"));
    paramsToXMLWriter(buffer);
    footerToXMLWriter(buffer);
    return buffer;
}

// Differs from the search document in its action, its empty keywords element and the absence of
// maxresults. Values go through escapedXMLString() here, not through the CDATA variant.
QString CBImageSearch::notificationXML() const
{
    QString buffer;
    buffer.reserve(kInitialCapacity);
    buffer += declaration();
    headerToXMLWriter(buffer, QStringLiteral("imagelink"));
    buffer += QStringLiteral("<keywords/>");
    for (const CBImageParam& param : m_notificationParams) {
        if (param.hasNameAndValue())
            buffer +=
                element(param.ParamName(), EscapedStrings::escapedXMLString(param.ParamValue()));
    }
    footerToXMLWriter(buffer);
    return buffer;
}

QString CBImageSearch::makeQueryForType(int /*queryType*/) const
{
    const QString address = OnlineAddress::onHost(environment().settings().xmlHost(), kSearchPath);
    if (address.isEmpty())
        return {};
    // Scrambling reports failure with a null text. Returning an empty address then keeps a request
    // without its query from being sent.
    const QString queryText = mangledString(searchRequestXML());
    if (queryText.isNull())
        return {};
    // Scrambled text is Base64: its '+', '/' and '=' go out as they are.
    return QStringLiteral("%1?q=%2").arg(address, queryText);
}

QString CBImageSearch::notificationAddress() const
{
    const QString address =
        OnlineAddress::onHost(environment().settings().xmlHost(), kNotificationPath);
    if (address.isEmpty())
        return {};
    const QString queryText = mangledString(notificationXML());
    if (queryText.isNull())
        return {};
    return QStringLiteral("%1?q=%2").arg(address, queryText);
}

void CBImageSearch::notifyServer() const
{
    if (m_notificationParams.isEmpty())
        return;
    const QString address = notificationAddress();
    // Covers both a host that is not set and a document that could not be scrambled, since
    // notificationAddress() answers an empty text for either.
    if (address.isEmpty()) {
        CV_DEBUG(QStringLiteral("No address for the image notification"));
        return;
    }
    const TransportLimits& limits = environment().limits();
    // The network manager outlives every query, so the notification finishes after the window
    // that sent it has closed.
    QNetworkAccessManager& network = environment().network();
    // The network manager is the parent, not this query: a child of the query would be destroyed
    // with it and the request cut off.
    auto* connection = new CBURLConnection(
        network, QUrl(address, QUrl::StrictMode),
        {static_cast<int>(limits.timeout.count()), limits.maxReplyBytes}, &network);
    // The connection frees itself when it ends, whatever the outcome. It is deleted later rather
    // than at once because it is still emitting the signal at that moment.
    QObject::connect(connection, &CBURLConnection::didFinishLoadingData, connection,
                     &QObject::deleteLater);
}

} // namespace cv

#include "moc_CBImageSearch.cpp"
