/*
 * Builds both sides of a sync comparison: comics in a local store, and the XML the cloud would
 * hold for them. A test makes a comic with newComic(), fills in its pick lists, series or cover,
 * and passes it to recordOf() for the cloud text, which fetchDocument() wraps as a service reply.
 * Comics live in the store's main context and stay unsaved until the test saves them. Covers are
 * real files in the environment's image folder, while the comic holds only their names.
 */
#pragma once

// A store of comics with a faked document environment, the comic metadata, and cloud records
// written from comics the way the cloud keeps them: the two sides the older sync compares.

#include "../model/entities/EntityStoreFixture.h"
#include "QStringPrinting.h"

#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"
#include "model/xml/CloudItemXml.h"
#include "model/xml/ItemXmlElements.h"
#include "registry/CBComicApplicationDelegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace cv::test
{

using namespace Qt::StringLiterals;

class OlderSyncFixture : public ::testing::Test
{
protected:
    OlderSyncFixture()
    {
        metadata.init();
        metadata.initFieldNameMetadata();
        // QFile does not create missing folders, so the cover helpers need this one to exist.
        QDir().mkpath(store.environment.images);
    }

    model::Context& main() { return store.main(); }

    model::CBComic* newComic(const QString& hash, const QString& title = u"T"_s)
    {
        auto* comic = dynamic_cast<model::CBComic*>(
            model::CBItem::newObjectWithEntityName(u"Comic"_s, main()));
        comic->setNimboraHash(hash);
        comic->setTitle(title);
        return comic;
    }
    void setPickList(model::CBComic& comic, const QString& key, const QString& entity,
                     const QString& name)
    {
        // The comic is given an object of the entity, obtained by its DisplayName, rather than the
        // bare text.
        comic.setValueForKey(key, model::Value(model::CBItem::objectWithEntityNameAndProperty(
                                      entity, u"DisplayName"_s, model::Value(name), main())));
    }
    model::CBSeries* setSeries(model::CBComic& comic, const QString& name, qint64 id)
    {
        auto* series =
            dynamic_cast<model::CBSeries*>(model::CBItem::objectWithEntityNameAndProperty(
                u"Series"_s, u"DisplayName"_s, model::Value(name), main()));
        // The id goes on the series object, so comics sharing that object share the id.
        series->setTavID(id);
        comic.setValueForKey(u"Series", model::Value(series));
        return series;
    }

    // The comic's record as the cloud keeps it.
    QString recordOf(const model::CBComic& comic) const
    {
        const model::ItemXmlElements elements(metadata, store.environment.localeValue,
                                              store.environment.clock);
        return model::CloudItemXml(elements).toXMLString(comic);
    }
    // A fetch reply's document around the records.
    static QString fetchDocument(const QStringList& records)
    {
        // The records are joined in unescaped and must already be XML; an empty list gives an
        // empty comiclist.
        return u"<pelmora><response><message>ok</message><iserror>0</iserror></response><data>"
               u"<comicinfo><comiclist>"_s +
               records.join(QString()) + u"</comiclist></comicinfo></data></pelmora>"_s;
    }
    static std::shared_ptr<const XmlDocument> parse(const QString& xml)
    {
        XmlParseResult parsed = XmlDocument::parse(xml.toUtf8());
        EXPECT_TRUE(parsed.ok()) << parsed.error.message.toStdString();
        // EXPECT_TRUE records the failure but does not stop the test, so callers get null and must
        // check for it.
        if (!parsed.ok())
            return nullptr;
        return std::make_shared<const XmlDocument>(std::move(*parsed.document));
    }
    static QString readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened and an empty file both give an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A cover file of exactly `bytes` bytes in the image folder, stored on the comic.
    void giveCover(model::CBComic& comic, qint64 bytes)
    {
        // Named after the hash, so a second cover for the same comic overwrites the first.
        const QString name = u"cover-%1.jpg"_s.arg(comic.NimboraHash());
        QFile file(QDir(store.environment.images).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Filler bytes, not a picture: use giveImageCover() where the file has to decode.
        file.write(QByteArray(bytes, 'x'));
        // Writes out buffered data, so the size on disk is exact from here on.
        file.close();
        comic.setValueForKey(u"FrontCover", model::Value(name));
    }

    // A small real JPEG picture as the comic's cover; its size in bytes.
    qint64 giveImageCover(model::CBComic& comic)
    {
        const QString name = u"picture-%1.jpg"_s.arg(comic.NimboraHash());
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = QDir(store.environment.images).filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        comic.setValueForKey(u"FrontCover", model::Value(name));
        // Read back from the disk because the JPEG encoder decides the size.
        return QFileInfo(path).size();
    }

    EntityStoreFixture store;
    CBComicApplicationDelegate metadata;
    // The folder and its contents are deleted along with the fixture.
    QTemporaryDir scratch;
};

} // namespace cv::test
