#pragma once

#include <QFile>
#include <QString>
#include <QUrl>

namespace cv::folders::test
{

// The hand-written details page of one comic, in the shape the page writer produces, pointed
// at a template folder and variant. Without a cover path the page has no cover.
struct DetailsPageFixture {
    QString folder = QStringLiteral(CV_RESOURCES_DIR "/Templates");
    QString xslFile = QStringLiteral("tarnel-view.xsl");
    QString cssFile = QStringLiteral("tarnel-view-light.css");
    QString coverPath = QStringLiteral(CV_FOLDERS_TEST_DATA_DIR "/cover.png");
    QString localLink = QStringLiteral("/tmp/Comic Files/tarnel+1.cbz");

    QByteArray page() const
    {
        QFile file(QStringLiteral(CV_FOLDERS_TEST_DATA_DIR "/details-page.xml"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        const QString coverUrl = coverPath.isEmpty()
                                     ? QString()
                                     : QUrl::fromLocalFile(coverPath).toString(QUrl::FullyEncoded) +
                                           QStringLiteral("?756000000.000000");
        text.replace(QStringLiteral("@FOLDER@"), folder)
            .replace(QStringLiteral("@XSL@"), xslFile)
            .replace(QStringLiteral("@STYLESHEET@"), cssFile)
            .replace(QStringLiteral("@COVERPATH@"), coverPath)
            .replace(QStringLiteral("@LOCALLINK@"), localLink);
        if (coverUrl.isEmpty())
            text.remove(QStringLiteral("<coverfront><![CDATA[@COVERURL@]]></coverfront>"));
        else
            text.replace(QStringLiteral("@COVERURL@"), coverUrl);
        return text.toUtf8();
    }
};

} // namespace cv::folders::test
