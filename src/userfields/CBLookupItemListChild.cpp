/*
 * Works out which objects are touched when a pick-list value changes or goes, and turns a dropped
 * picture into a series backdrop. getAffectedItems reads the value's relationships by key into an
 * AffectedItems collector, which keeps the order found and drops repeats; prepareForRemoval builds
 * on it and adds the series of a frequency. The picture path picks a target value, makes sure the
 * folder exists, writes the JPEG file, and only then hands its name or path to
 * setComicSeriesBackdrop, so a failed write leaves the series unchanged.
 */
#include "userfields/CBLookupItemListChild.h"

#include "model/entities/CBBookUserDefinedLookupItem.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBLookupItemBaseBookCollectible.h"
#include "model/entities/CBLookupItemComic.h"
#include "userfields/PickListBackdrop.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <unordered_set>

namespace cv::userfields
{
namespace
{

// Items in the order found, each once.
class AffectedItems
{
public:
    void add(model::Object* object)
    {
        // The null test matters because addMembers passes on the result of a dynamic_cast. The set
        // only detects repeats; the vector alone carries the order.
        if (object && m_seen.insert(object).second)
            m_items.push_back(object);
    }
    void addMembers(const model::CBItem& value, const QString& key)
    {
        // A value whose class lacks the relationship adds nothing, so callers can name a key
        // without checking the class first.
        if (!value.propertyNamed(key))
            return;
        for (model::Reflectable* member : value.valueForKey(key).toObjects())
            add(dynamic_cast<model::Object*>(member));
    }
    // Moves the list out but leaves m_seen filled, so this has to be the last call on a collector.
    std::vector<model::Object*> take() { return std::move(m_items); }

private:
    std::vector<model::Object*> m_items;
    std::unordered_set<model::Object*> m_seen;
};

// The system console's form of a report: "file [line]: text".
void console(const char* file, int line, const QString& text)
{
    qWarning().noquote() << QStringLiteral("%1 [%2]: %3")
                                .arg(QFileInfo(QString::fromLatin1(file)).fileName())
                                .arg(line)
                                .arg(text);
}

} // namespace

// The value's class picks the relationships to read, and one branch at most runs. An item
// reachable through two of them, such as Collectibles and Stories, is listed once, at its first
// place. A class outside the three gives an empty list; coversAllUses names the same three classes
// and has to change together with this.
std::vector<model::Object*> CBLookupItemListChild::getAffectedItems(model::CBItem& value) const
{
    AffectedItems items;
    if (dynamic_cast<model::CBLookupItemComic*>(&value)) {
        items.addMembers(value, QStringLiteral("Comics"));
        items.addMembers(value, QStringLiteral("Stories"));
    } else if (dynamic_cast<model::CBLookupItemBaseBookCollectible*>(&value)) {
        items.addMembers(value, QStringLiteral("BaseBookCollectibles"));
    } else if (dynamic_cast<model::CBBookUserDefinedLookupItem*>(&value)) {
        items.addMembers(value, QStringLiteral("Collectibles"));
        items.addMembers(value, QStringLiteral("BaseBookCollectibles"));
        items.addMembers(value, QStringLiteral("Stories"));
    }
    return items.take();
}

bool CBLookupItemListChild::coversAllUses(const model::CBItem& value) const
{
    // The values whose items getAffectedItems lists through their own relationships; a person,
    // say, reaches its items through records and leaves them to the window's close.
    return dynamic_cast<const model::CBLookupItemComic*>(&value) ||
           dynamic_cast<const model::CBLookupItemBaseBookCollectible*>(&value) ||
           dynamic_cast<const model::CBBookUserDefinedLookupItem*>(&value);
}

std::vector<model::Object*> CBLookupItemListChild::prepareForRemoval(model::CBItem& value,
                                                                     std::vector<model::Object*>&)
{
    const CBEditLookupMetadata row = currentRow();
    if (CBEditLookupMetadataIsNull(row))
        return {};
    // A second collector is used so that series and the ordinary affected items share one
    // duplicate check, with the series first.
    AffectedItems items;
    // A deleted frequency leaves its series without one.
    if (row.metadataKey == u"dfFrequency")
        items.addMembers(value, QStringLiteral("Series"));
    for (model::Object* item : getAffectedItems(value))
        items.add(item);
    return items.take();
}

void CBLookupItemListChild::processDroppedImageData(const QImage& image, int tag)
{
    const auto& selected = selection();
    // The current item wins; without one, the last entry of the selection is the target.
    CBProxyLookupListItem* proxy = currentSelectedItem()
                                       ? currentSelectedItem()
                                       : (selected.empty() ? nullptr : selected.back());
    if (!proxy)
        return;
    const QString folder = droppedImageFolder();
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir()) {
        console(__FILE__, __LINE__, QStringLiteral("Image path is not a directory!"));
        return;
    }
    if (!folderInfo.exists() && !QDir().mkpath(folder)) {
        console(__FILE__, __LINE__, QStringLiteral("Failed to create image folder!"));
        return;
    }
    if (image.isNull())
        return;
    const QByteArray jpeg = PickListBackdrop::jpegData(image);
    // The wrapper is bypassed here: the value is read directly, so keys outside its edit-lookup
    // keys, such as Backdrop, still answer.
    model::CBItem& series = proxy->item();
    // A new backdrop is taken only once the old one was cleared.
    if (!series.valueForKey(u"Backdrop").toString().isEmpty())
        return;
    if (tag != 5)
        return;
    if (jpeg.isEmpty()) {
        console(__FILE__, __LINE__, QStringLiteral("Image data is nil!!!"));
        return;
    }
    const QString name = PickListBackdrop::fileName(series.uniqueID(),
                                                    series.valueForKey(u"DisplayName").toString());
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a short write or a
    // failed commit leaves an existing file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        console(__FILE__, __LINE__, QStringLiteral("Image data is nil!!!"));
        return;
    }
    // A file of the database's own image folder is stored by name, so the database can move.
    const bool ownFolder = QDir(folder) != QDir(services().imageFolder);
    // The flag is true when the target folder differs from services().imageFolder. The full path
    // is stored then, because the bare name could not be resolved against the image folder.
    setComicSeriesBackdrop(ownFolder ? path : name);
}

} // namespace cv::userfields

#include "moc_CBLookupItemListChild.cpp"
