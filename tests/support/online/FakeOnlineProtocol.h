#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The wire form of the online database as its server reads and writes it, for the loopback fake.
namespace cv::test::FakeOnlineProtocol
{

// The joined item text of a request's "q" value (as it appears in the request target): percent
// decoding of the target, the scrambler's rotation and prefix undone, inflated, UTF-8. A null text
// when any step fails.
QString decodeQueryText(const QByteArray& qValue);

// The items of a joined text: split at single spaces (so an empty item stays in its place) and
// each one percent-decoded as UTF-8.
QStringList splitItems(const QString& joined);

// The text of a submission's "q" value: Base64 (no prefix, no rotation), inflated, UTF-8. A null
// text when any step fails.
QString decodeSubmissionText(const QByteArray& value);

// The parts of a multipart body with that boundary and line feeds as line ends; empty when the
// body does not follow the form.
struct MultipartPart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};
QList<MultipartPart> decodeMultipart(const QByteArray& body, const QByteArray& boundary);

// A reply body: the XML raw-deflated and in Base64.
QByteArray scrambledReply(const QString& xml);

} // namespace cv::test::FakeOnlineProtocol
