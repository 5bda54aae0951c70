#pragma once

#include "foundation/XmlNode.h"
#include "model/core/ObjectId.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace cv
{
class CBApplicationDelegate;
class XmlDocument;
} // namespace cv

namespace cv::model
{
class CBCollectible;
class Context;
class ItemXmlLoader;
} // namespace cv::model

namespace cv::sync
{

class NimboraSyncLog;

// What an intended action does (`syncType`); the values are those the rows and the update
// document count by.
enum NimboraSyncType : int {
    kNimboraUnknown = -1,
    kNimboraRemove = 0,
    kNimboraAdd = 1,
    kNimboraUpdate = 2,
    kNimboraUploadCover = 3,
    kNimboraDownloadCover = 4,
};

// Which way an action goes (`direction`).
enum NimboraDirection : int { kNimboraUp = 0, kNimboraDown = 1 };

// What a comparison needs besides the two sides: where the reports go and the time they carry.
struct NimboraCompareRun {
    NimboraSyncLog* log = nullptr;
    QString timestamp; // the header's date and time, as text
};

// One intended action of the older whole-collection sync: a difference between a local item and
// its cloud record that the user can tick or untick before anything changes. The cloud record is
// an element of the fetched document, which the action keeps alive.
//
// An action belongs to one thread at a time; the window hands the whole list from step to step.
class CBNimboraSyncItemBase
{
public:
    CBNimboraSyncItemBase(std::optional<model::ObjectId> collectibleID, int syncType, int direction,
                          XmlNode xmlNode, QString nimboraHash, bool isChecked);
    virtual ~CBNimboraSyncItemBase() = default;
    CBNimboraSyncItemBase(const CBNimboraSyncItemBase&) = delete;
    CBNimboraSyncItemBase& operator=(const CBNimboraSyncItemBase&) = delete;

    static QString syncTypeStringForType(int type);
    QString iconName() const;
    // "red", "green", "orange" or "black": the row's text colour.
    QString textColor() const;

    // The local item resolved in `context`; nullptr when either is missing.
    model::CBCollectible* collectible() const;

    // The last node the path selects under the record; "" (or "0" for the value form) when
    // there is no record or no match.
    QString stringFromXMLNodeForXPath(const QString& path) const;
    QString valuestringFromXMLNodeForXPath(const QString& path) const;

    // 0 when the texts count as equal: case and outer spaces and tabs do not count; mode 1
    // ignores an empty local text, mode 2 an empty cloud text. A null local text is absent.
    static int compareLocalStringWithNimboraString(const QString& local, const QString& nimbora,
                                                   int comparisonMode);
    static int compareLocalStringWithNimboraStringWithLength(const QString& local,
                                                             const QString& nimbora,
                                                             int comparisonMode, int length);

    // 0 when the item equals its record, -1 when it differs; the report of a difference goes
    // to the run's log. The base finishes the report the product's comparison built.
    virtual int compareWithCollectible(const NimboraCompareRun& run);
    // The local item has a front cover file to send.
    bool canUploadCover() const;
    // Applies a ticked download action in `context`; true when the database changed.
    bool processIntoLocalCollection(model::Context& context, const model::ItemXmlLoader& loader,
                                    const CBApplicationDelegate& metadata);
    // Orders by type: Remove, Add, Update, Upload Cover.
    virtual int sortCompare(const CBNimboraSyncItemBase& other) const;
    // Each text followed by ", ".
    static QString stringFromSet(const QStringList& texts);

    virtual void addTableColumnValuesToDict() = 0;
    virtual int queryTypeForNimboraXML() const = 0;

    // --- Fields -------------------------------------------------------------------------------
    const std::optional<model::ObjectId>& collectibleID() const { return m_collectibleID; }
    void setCollectibleID(std::optional<model::ObjectId> id) { m_collectibleID = std::move(id); }
    int syncType() const { return m_syncType; }
    int direction() const { return m_direction; }
    const XmlNode& xmlNode() const { return m_xmlNode; }
    const QString& nimboraHash() const { return m_nimboraHash; }
    bool isChecked() const { return m_isChecked; }
    void setIsChecked(bool checked) { m_isChecked = checked; }
    const QMap<QString, QString>& tableColumnValuesDict() const { return m_tableColumnValues; }
    model::Context* context() const { return m_context; }
    void setContext(model::Context* context) { m_context = context; }
    const QString& getLastError() const { return m_lastError; }
    void setLastError(const QString& error) { m_lastError = error; }
    const QString& updatesList() const { return m_updatesList; }
    // The number of differences the last comparison found.
    int differenceCount() const { return m_differences; }
    // Keeps the record's document alive as long as the action.
    void setDocument(std::shared_ptr<const XmlDocument> document)
    {
        m_document = std::move(document);
    }

protected:
    // The product's comparison adds one line per difference through these.
    void startReport(const QString& header);
    void addDifference(const QString& line);
    void setTableValue(const QString& column, const QString& value);

private:
    std::optional<model::ObjectId> m_collectibleID;
    int m_syncType;
    int m_direction;
    XmlNode m_xmlNode;
    QString m_nimboraHash;
    bool m_isChecked;
    QMap<QString, QString> m_tableColumnValues;
    model::Context* m_context = nullptr;
    QString m_lastError;
    QString m_updatesList;
    int m_differences = 0;
    std::shared_ptr<const XmlDocument> m_document;
};

} // namespace cv::sync
