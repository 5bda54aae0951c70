/*
 * Submits a list of items as a chain of queued steps and network callbacks. submitCollectibles
 * resets the run, submitNext picks an item, submitCollectible sends its scrambled text, and
 * onSubmitted judges the reply; an accepted item then passes through uploadNext and onUploaded
 * until its covers are used up, which leads back to submitNext. Each branch that ends an item must
 * call submitNext exactly once, or the run stalls or doubles. m_failed and m_failedUploads gather
 * what went wrong, and submissionFinished turns them into one alert. m_items must stay unchanged
 * meanwhile, because the steps refer to items by index.
 */
#include "online/SubmitController.h"

#include "foundation/Alerts.h"
#include "foundation/RegularFile.h"
#include "foundation/Scrambler.h"
#include "foundation/UrlOpener.h"
#include "online/CBSearch.h"
#include "online/CBURLConnection.h"
#include "online/OnlineAddress.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <optional>

namespace cv
{

// The Content-Type header set in uploadNext and the delimiters written by uploadBody must carry
// the same value, so both take it from here.
const QByteArray SubmitController::kBoundary =
    QByteArrayLiteral("---------------------------7cf29e12c04");

namespace
{

const QString kSubmitPath = QStringLiteral("/xml/comics/submit.php");
const QString kUploadPath = QStringLiteral("/xml/comics/uploadfile.php");
const QString kReportPath = QStringLiteral("/comics/report?");
const QString kBaseXMLTag = QStringLiteral("comic");
const QString kDelimiter = QStringLiteral(" ");
// Limits the file as it is read from disk, 67,108,864 bytes, before decoding and scaling; it does
// not bound the JPEG that is sent.
constexpr qint64 kMaxCoverFileBytes = 64 * 1024 * 1024;
constexpr int kFirstSuccessStatus = 200;
constexpr int kLastSuccessStatus = 299;

// Console lines of the run; the bodies themselves stay out of the log, only their sizes go in.
void writeConsoleLine(const QString& text)
{
    // Without noquote, QDebug would put the text in quotes and escape its line breaks.
    qInfo().noquote() << text;
}

bool isUploadableName(const QString& path)
{
    for (const char* extension : {".jpg", ".jpeg", ".gif", ".png"}) {
        if (path.contains(QLatin1String(extension)))
            return true;
    }
    return false;
}

// A file name that cannot end the quoted header value it is sent in.
QByteArray headerSafeFileName(const QString& fileName)
{
    // The replacement can work on single bytes, because in UTF-8 every byte of a non-ASCII
    // character is 0x80 or above and so never equals one of these four. For example, a"b.jpg
    // becomes a_b.jpg.
    QByteArray name = fileName.toUtf8();
    for (char& c : name) {
        if (c == '"' || c == '\r' || c == '\n' || c == '\\')
            c = '_';
    }
    return name;
}

} // namespace

SubmitController::SubmitController(OnlineEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
{
}

SubmitController::~SubmitController()
{
    // The pointer is null when no request is left, since QPointer clears itself once the
    // connection is deleted. The connection is also a child of this object, so it still exists
    // here and is deleted only later, by the QObject destructor.
    if (CBURLConnection* connection = m_connection)
        connection->stop();
}

QString SubmitController::getGroupID()
{
    // Kept once made, because every submission and the report page must name the same group; a
    // fresh value per call would scatter the items.
    if (m_groupID.isEmpty())
        m_groupID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return m_groupID;
}

QString SubmitController::requestText(const SubmitItem& item)
{
    // The null text, as opposed to an empty one, is what submitCollectible tests to recognise an
    // item without data.
    if (item.submissionXML.trimmed().isEmpty())
        return {};
    const std::array<int, 3> version =
        CBSearch::versionNumbers(m_environment.settings().applicationVersion());
    // The field order is fixed by position: protocol version, three version numbers, "M", the XML,
    // an empty field, the language and the group. With version 1.2.3 the text starts "120 1 2 3 M
    // ".
    QString text;
    for (const QString& field :
         {QString::number(kSubmitProtocolVersion), QString::number(version[0]),
          QString::number(version[1]), QString::number(version[2]), QStringLiteral("M")})
        text += field + kDelimiter;

    // Only the wrapper passes through arg(); the item's XML is joined on afterwards, so a "%1"
    // inside it is not taken for a placeholder. The result nests the item in comicinfo and
    // comiclist.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<%1info><%1list>")
                      .arg(kBaseXMLTag) +
                  item.submissionXML + QStringLiteral("</%1list></%1info>").arg(kBaseXMLTag);
    // The service reads the text as space-separated fields, so the XML must hold none.
    xml = xml.left(1) + xml.mid(1).replace(QLatin1String(" "), QLatin1String("%20"));

    text += xml + kDelimiter;
    // The XML already ended with a delimiter, so this second one produces the empty field before
    // the language.
    text += kDelimiter + QStringLiteral("English") + kDelimiter + getGroupID() + kDelimiter;
    return text;
}

bool SubmitController::isSubmissionID(const QString& reply)
{
    // The id is checked and kept as text, because 20 digits can exceed even an unsigned 64-bit
    // integer. "0042" passes both tests, while "000" passes this one and fails the next.
    static const QRegularExpression idShape(QStringLiteral("^[0-9]{1,20}$"));
    if (!idShape.match(reply).hasMatch())
        return false;
    // "0" and its like name no submission.
    return reply.contains(QRegularExpression(QStringLiteral("[1-9]")));
}

QSize SubmitController::coverSize(const QSize& size)
{
    // A picture within the limit on both sides is never enlarged. A 1500 x 1000 picture becomes
    // 750 wide and 1000 * 750 / 1500 = 500 high; the product is taken in 64 bits so that large
    // sides cannot overflow an int.
    if (size.width() <= kMaxCoverSide && size.height() <= kMaxCoverSide)
        return size;
    // The longer side becomes exactly the limit; integer arithmetic keeps the shorter side from
    // losing a pixel to rounding.
    if (size.width() >= size.height())
        return {kMaxCoverSide,
                static_cast<int>(qint64(size.height()) * kMaxCoverSide / size.width())};
    return {static_cast<int>(qint64(size.width()) * kMaxCoverSide / size.height()), kMaxCoverSide};
}

QByteArray SubmitController::coverJpeg(const QImage& image)
{
    if (image.isNull())
        return {};
    // The aspect ratio can be ignored in scaling because coverSize has already worked it in.
    // Comparing sizes first spares small pictures a needless resampling.
    const QSize size = coverSize(image.size());
    QImage picture = size == image.size()
                         ? image
                         : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A failed write yields an empty array, so that partly written bytes are never taken for a
    // picture.
    const auto encode = [](const QImage& source) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kJpegQuality);
        return writer.write(source) ? bytes : QByteArray();
    };
    // A very thin picture shows why the second try exists: 4000 x 1 scales to 750 x 0, which gives
    // a null image that cannot be written, so it is sent as 4000 x 1.
    QByteArray jpeg = encode(picture);
    // A scaled form that cannot be encoded leaves the picture at its own size.
    if (jpeg.isEmpty() && size != image.size())
        jpeg = encode(image);
    return jpeg;
}

QByteArray SubmitController::uploadBody(const QString& submissionID, int imageCount,
                                        const QString& fileName, const QByteArray& jpeg)
{
    // Each part opens with two dashes before the boundary, and the last line adds two more after
    // it to end the body. The blank line after the part headers separates them from the value.
    const QByteArray delimiter = "--" + kBoundary + '\n';
    QByteArray body;
    body += delimiter + "Content-Disposition: form-data; name=\"MAX_FILE_SIZE\"\n\n300000\n";
    body += delimiter + "Content-Disposition: form-data; name=\"submissionid\"\n\n" +
            submissionID.toUtf8() + '\n';
    body += delimiter + "Content-Disposition: form-data; name=\"imagecount\"\n\n" +
            QByteArray::number(imageCount) + '\n';
    // The data is always JPEG, whatever the file's own type.
    body += delimiter + "Content-Disposition: form-data; name=\"picturefile\"; filename=\"" +
            headerSafeFileName(fileName) + "\"\nContent-Type: image/jpeg\n\n";
    body += jpeg;
    body += "\n\n--" + kBoundary + "--\n";
    return body;
}

QString SubmitController::failureText(Failure failure)
{
    // The phrases start in lower case and have no full stop, because the report lines place them
    // after the title and add the stop themselves. The switch has no default, so a compiler can
    // warn when a new Failure lacks its text.
    switch (failure) {
    case Failure::NotEncoded:
        return QStringLiteral("its data could not be prepared, so it was not sent");
    case Failure::NoAddress:
        // As the searches say it: what is missing and where to set it.
        return QStringLiteral("no address is set for the online database; set the online "
                              "database's address in the preferences");
    case Failure::ConnectionFailed:
        return QStringLiteral("the online database could not be reached");
    case Failure::TimedOut:
        return QStringLiteral("the online database did not answer in time");
    case Failure::HttpError:
        return QStringLiteral("the online database reported a server error");
    case Failure::Refused:
        return QStringLiteral("the online database refused it");
    case Failure::EmptyReply:
        return QStringLiteral("the online database sent an empty answer");
    case Failure::UnexpectedReply:
        return QStringLiteral("the online database sent an unexpected answer");
    }
    return {};
}

void SubmitController::submitCollectibles()
{
    // A second call during a run is ignored, as it would reset the counts and start a second chain
    // over the same items.
    if (m_items.isEmpty() || m_running)
        return;
    m_running = true;
    // Cleared here, so a cancel clicked before the run does not stop it. The results of the
    // previous run stay readable until this point.
    m_cancelled = false;
    m_progressCount = 0;
    m_submissionIDs.clear();
    m_failed.clear();
    m_failedUploads.clear();
    setProgress(0, QStringLiteral("Start submitting"));
    submitNext();
}

void SubmitController::progressCancelClicked()
{
    // Only submitNext reads this flag, so an item whose step is already queued is still sent,
    // together with its covers.
    m_cancelled = true;
}

void SubmitController::setProgress(int value, const QString& message)
{
    // Both values are stored before the signal, because listeners read them back through the
    // getters.
    m_progressValue = value;
    m_progressMessage = message;
    emit progressChanged();
}

void SubmitController::submitNext()
{
    if (m_progressCount >= m_items.size() || m_cancelled) {
        // Queued, as every step, so that the window redraws first.
        QTimer::singleShot(0, this, &SubmitController::submissionFinished);
        return;
    }
    const int index = m_progressCount;
    // The percentage counts the items before this one: the second of three shows 1 * 100 / 3 = 33.
    // Only submissionFinished sets 100.
    setProgress(static_cast<int>(qint64(index) * 100 / m_items.size()),
                QStringLiteral("Submitting: %1").arg(m_items.at(index).outlineTitle));
    // The index is captured by value, since the count has moved on by the time the step runs.
    // Queueing also keeps the stack flat when many items in a row fail without a request, and the
    // step is dropped if this object is destroyed first.
    QTimer::singleShot(0, this, [this, index] { submitCollectible(index); });
    ++m_progressCount;
}

bool SubmitController::hasAddress() const
{
    // Consulted only after a request has failed, to tell a missing setting from an unreachable
    // service.
    return !m_environment.settings().webHost().trimmed().isEmpty();
}

QString SubmitController::address(const QString& path) const
{
    return OnlineAddress::onHost(m_environment.settings().webHost(), path);
}

CBURLConnection* SubmitController::post(const QString& address, const QByteArray& contentType,
                                        const QByteArray& body, std::chrono::milliseconds timeout)
{
    // The caller connects to didFinishLoadingData after this returns, so an answer signalled any
    // earlier would be missed. Strict parsing makes a malformed address an invalid QUrl instead of
    // repairing it.
    auto* connection = new CBURLConnection(
        m_environment.network(), QUrl(address, QUrl::StrictMode), {contentType, body},
        {static_cast<int>(timeout.count()), m_environment.limits().maxReplyBytes}, this);
    m_connection = connection;
    return connection;
}

void SubmitController::submitCollectible(int index)
{
    const QString text = requestText(m_items.at(index));
    const QString scrambled = text.isNull() ? QString() : mangledSubmitString(text);
    // Covers both an item without XML and a text that could not be scrambled. Nothing is sent, and
    // the run goes on with the next item.
    if (scrambled.isEmpty()) {
        writeConsoleLine(
            QStringLiteral("Not submitted, no data: %1").arg(m_items.at(index).outlineTitle));
        fail(index, Failure::NotEncoded);
        submitNext();
        return;
    }
    const QByteArray body = "q=" + scrambled.toUtf8();
    const QString submitAddress = address(kSubmitPath);
    writeConsoleLine(QStringLiteral("Submitting: %1\n%2 (%3 bytes)")
                         .arg(m_items.at(index).outlineTitle, submitAddress)
                         .arg(body.size()));
    CBURLConnection* connection =
        post(submitAddress, "application/x-www-form-urlencoded", body, m_submissionTimeout);
    connect(connection, &CBURLConnection::didFinishLoadingData, this,
            [this, index, connection](const QByteArray& data, TransportError error) {
                const int status = connection->httpStatus();
                // Deletion has to wait for the event loop, because the connection is still
                // emitting the signal that led here.
                connection->deleteLater();
                onSubmitted(index, data, error, status);
            });
}

void SubmitController::onSubmitted(int index, const QByteArray& data, TransportError error,
                                   int httpStatus)
{
    const QString reply = QString::fromUtf8(data).trimmed();
    writeConsoleLine(QStringLiteral("Submit response: %1").arg(reply.left(200)));
    // Transport errors are settled first, because without a complete answer neither the status nor
    // the text can be judged.
    switch (error) {
    case TransportError::None:
        break;
    case TransportError::TimedOut:
        fail(index, Failure::TimedOut);
        submitNext();
        return;
    case TransportError::TooLarge:
        fail(index, Failure::UnexpectedReply);
        submitNext();
        return;
    case TransportError::ConnectionFailed:
    case TransportError::InvalidAddress:
        fail(index, hasAddress() ? Failure::ConnectionFailed : Failure::NoAddress);
        submitNext();
        return;
    }
    // The order matters: an error status outranks the body, so a 500 with a numeric body is still
    // an HttpError, and "error" is tested before the id check, which would otherwise report it as
    // an unexpected reply.
    std::optional<Failure> failure;
    if (httpStatus < kFirstSuccessStatus || httpStatus > kLastSuccessStatus)
        failure = Failure::HttpError;
    else if (reply.isEmpty())
        failure = Failure::EmptyReply;
    else if (reply.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
        failure = Failure::Refused;
    else if (!isSubmissionID(reply))
        failure = Failure::UnexpectedReply;
    if (failure) {
        fail(index, *failure);
        submitNext();
        return;
    }

    m_submissionIDs.append(reply);
    // The uploads that follow are filed under this id, so it must be set before uploadNext runs.
    m_currentID = reply;
    m_uploads.clear();
    const SubmitItem& item = m_items.at(index);
    // A location that is empty or names no existing file is left out here and is not reported as a
    // failed upload.
    for (const Upload& upload : {Upload{item.frontCoverImageLocation, 0, index},
                                 Upload{item.backCoverImageLocation, 1, index}}) {
        if (!upload.path.isEmpty() && QFileInfo(upload.path).isFile())
            m_uploads.append(upload);
    }
    uploadNext();
}

void SubmitController::fail(int index, Failure failure)
{
    // Must be called at most once per item, because submissionFinished subtracts the number of
    // entries from the items started. The title is copied, as m_items is cleared before the list
    // is last read.
    m_failed.append({m_items.at(index).outlineTitle, failure});
}

void SubmitController::uploadNext()
{
    while (!m_uploads.isEmpty()) {
        // Taken off the list before it is tried, so a cover is attempted once whatever happens to
        // it.
        const Upload upload = m_uploads.takeFirst();
        if (!isUploadableName(upload.path)) {
            writeConsoleLine(QStringLiteral("Unsupported image file: %1").arg(upload.path));
            continue;
        }
        const RegularFileRead file = readRegularFile(upload.path, kMaxCoverFileBytes);
        const QByteArray jpeg = file.ok() ? coverJpeg(QImage::fromData(file.bytes)) : QByteArray();
        if (jpeg.isEmpty()) {
            writeConsoleLine(
                QStringLiteral("Cover not readable as a picture: %1").arg(upload.path));
            continue;
        }
        const QByteArray body =
            uploadBody(m_currentID, upload.imageCount, QFileInfo(upload.path).fileName(), jpeg);
        const std::chrono::milliseconds timeout = m_environment.limits().timeout;
        CBURLConnection* connection =
            post(address(kUploadPath), "multipart/form-data; boundary=" + kBoundary, body, timeout);
        connect(connection, &CBURLConnection::didFinishLoadingData, this,
                [this, connection, upload](const QByteArray& data, TransportError error) {
                    const int status = connection->httpStatus();
                    connection->deleteLater();
                    onUploaded(upload, data, error, status);
                });
        // One upload runs at a time; onUploaded calls back for the next. Only an exhausted list
        // falls through to submitNext.
        return;
    }
    submitNext();
}

void SubmitController::onUploaded(const Upload& upload, const QByteArray& data,
                                  TransportError error, int httpStatus)
{
    // The first 200 bytes are enough for the log and for recognising "error". A failed cover does
    // not undo the item, which stays counted as submitted.
    const QString reply = QString::fromUtf8(data.left(200)).trimmed();
    if (error == TransportError::None)
        writeConsoleLine(reply + QLatin1Char('\n'));
    else
        writeConsoleLine(QStringLiteral("Cover upload failed"));
    // The service answers an accepted upload with a success status; a refusal, an error status
    // or no answer at all leaves the cover unsent, and the user must hear so.
    if (error == TransportError::TimedOut)
        failUpload(upload, failureText(Failure::TimedOut));
    else if (error != TransportError::None)
        failUpload(upload,
                   failureText(hasAddress() ? Failure::ConnectionFailed : Failure::NoAddress));
    else if (httpStatus < kFirstSuccessStatus || httpStatus > kLastSuccessStatus)
        failUpload(upload, failureText(Failure::HttpError));
    else if (reply.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
        failUpload(upload, failureText(Failure::Refused));
    uploadNext();
}

void SubmitController::failUpload(const Upload& upload, const QString& reason)
{
    m_failedUploads.append({m_items.at(upload.itemIndex).outlineTitle, upload.imageCount, reason});
}

QStringList SubmitController::failedUploadLines() const
{
    QStringList lines;
    for (const FailedUpload& upload : m_failedUploads)
        lines.append(
            QStringLiteral("%1: the %2 cover was not uploaded, %3.")
                .arg(upload.title,
                     upload.imageCount == 0 ? QStringLiteral("front") : QStringLiteral("back"),
                     upload.reason));
    return lines;
}

void SubmitController::submissionFinished()
{
    // Items never begun after a cancel are not counted. If five items were given, the run was
    // cancelled during the third and one was refused, then started is 3, failed is 1 and submitted
    // is 2.
    const int started = m_progressCount;
    const int failed = static_cast<int>(m_failed.size());
    const int submitted = started - failed;
    setProgress(100, m_cancelled ? QStringLiteral("Cancelled") : QStringLiteral("Done"));

    AlertQuestion alert;
    alert.buttons = {QStringLiteral("OK")};
    const QStringList coverLines = failedUploadLines();
    // Every item was accepted, but some covers were not; without this case the success message
    // would hide them.
    if (failed == 0 && !coverLines.isEmpty()) {
        alert.style = AlertStyle::Warning;
        alert.message = QStringLiteral("Covers Not Uploaded");
        QStringList lines{QStringLiteral("%1 item%2 submitted; %3 of their covers could not be "
                                         "uploaded.")
                              .arg(started)
                              .arg(started == 1 ? QString() : QStringLiteral("s"))
                              .arg(coverLines.size())};
        alert.informativeText = (lines + coverLines).join(QLatin1Char('\n'));
    } else if (failed == 0) {
        alert.message = QStringLiteral("Items Submitted");
        alert.informativeText = QStringLiteral("%1 item%2 submitted successfully.")
                                    .arg(started)
                                    .arg(started == 1 ? QString() : QStringLiteral("s"));
    } else {
        alert.style = AlertStyle::Warning;
        alert.message = submitted == 0 ? QStringLiteral("Items Not Submitted")
                                       : QStringLiteral("Some Items Not Submitted");
        QStringList lines{QStringLiteral("%1 of %2 item%3 submitted; %4 failed.")
                              .arg(submitted)
                              .arg(started)
                              .arg(started == 1 ? QString() : QStringLiteral("s"))
                              .arg(failed)};
        for (const FailedItem& item : m_failed)
            lines.append(QStringLiteral("%1: %2.").arg(item.title, failureText(item.failure)));
        lines += coverLines;
        alert.informativeText = lines.join(QLatin1Char('\n'));
    }

    // The report page shows the run's group; without an accepted submission it has nothing.
    if (!m_submissionIDs.isEmpty()) {
        // Opened before the alert, so the page does not wait for the user's answer.
        const QString page = address(kReportPath);
        if (!page.isEmpty())
            m_environment.urlOpener().openUrl(QUrl(
                page +
                    CBSearch::escapedQueryItem(QStringLiteral("comic=&guid=%1").arg(getGroupID())),
                QUrl::StrictMode));
    }
    // The controller may be destroyed while the alert is open, and then no member may be touched
    // afterwards.
    const QPointer<SubmitController> self(this);
    m_environment.alerts().ask(alert);
    if (!self)
        return;
    // m_running stays true until the alert is answered, which keeps a new run from starting
    // beneath it. The signal comes last, so a listener finds the controller ready for another run.
    m_items.clear();
    m_progressCount = 0;
    m_running = false;
    emit finished();
}

} // namespace cv

#include "moc_SubmitController.cpp"
