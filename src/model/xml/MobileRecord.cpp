/*
 * Builds one item's export record as a single string that toXML() passes along by reference. The
 * fixed elements go in first, then one element or group for each row of the export metadata table.
 * A row's key path picks the value, and its group tag, nil state and selector, tested in that
 * order, decide how it is written. Objects produce their own elements through perform(), while
 * plain values go through the XMLExport writers. Tag names are inserted as they are, so the caller
 * and the table must supply valid element names.
 */
#include "model/xml/MobileRecord.h"

#include "foundation/CBDebugger.h"
#include "foundation/EscapedStrings.h"
#include "foundation/XMLExport.h"
#include "model/core/SortDescriptor.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBCreator.h"
#include "registry/CBApplicationDelegate.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv::model
{

namespace
{

using EscapedStrings::escapedXMLString;

// A plain value through the element writer a row names.
QString plainElement(const Value& value, const QString& selector, const QString& tag)
{
    // The selector is tested before the type because it overrides it: an integer value in a row
    // that names toXMLDecimal: is written through the decimal writer, not as an integer.
    if (selector == "toXMLDecimal:"_L1)
        return XMLExport::toXMLDecimal(value.toDouble(), tag);
    if (selector == "toXMLYesNoWithBool:"_L1)
        return XMLExport::toXMLYesNoWithBool(value.toDouble(), tag);
    // Any other selector has no effect on a plain value, and the type alone picks the toXML()
    // overload. Bool shares the integer overload, and types without a case go out as text.
    switch (value.type()) {
    case Value::Type::Bool:
    case Value::Type::Int:
        return XMLExport::toXML(value.toInt(), tag);
    case Value::Type::Double:
        return XMLExport::toXML(value.toDouble(), tag);
    default:
        return XMLExport::toXML(value.toString(), tag);
    }
}

// An object answers its own element; anything else is a plain value.
QString rowElement(const Value& value, const QString& selector, const QString& tag)
{
    if (Reflectable* object = value.toObject()) {
        // An object that does not answer the selector still leaves an empty element, so the row's
        // tag stays in the record.
        const std::optional<Value> answer = object->perform(selector, {Value(tag)});
        return answer ? answer->toString() : u'<' + tag + u"/>"_s;
    }
    return plainElement(value, selector, tag);
}

// A group's members: by the row's sort key, else by name, and by number where those are equal.
std::vector<Reflectable*> groupMembers(const Value& value, const QString& sortKey)
{
    std::vector<Reflectable*> members;
    for (Reflectable* member : value.toObjects())
        members.push_back(member);
    const QString key = sortKey.isEmpty() ? u"DisplayName"_s : sortKey;
    // The comparison must return false for equal members, which the identity step does for a
    // member compared with itself. Two members that share a sort value and have UniqueID 7 and 3
    // come out as 3, then 7, whatever order the set delivered them in.
    std::stable_sort(members.begin(), members.end(), [&key](Reflectable* a, Reflectable* b) {
        const int order =
            compareValues(a->valueForKeyPath(key), b->valueForKeyPath(key), Comparator::Compare);
        if (order != 0)
            return order < 0;
        return a->valueForKey(u"UniqueID").toInt() < b->valueForKey(u"UniqueID").toInt();
    });
    return members;
}

} // namespace

MobileRecord::MobileRecord(const CBApplicationDelegate& metadata)
    : m_metadata(metadata)
{
}

QString MobileRecord::toXML(CBCollectible& item, const QString& elementName) const
{
    // With an empty element name the result is a bare sequence of sibling elements without a root,
    // so such a caller has to enclose it itself.
    QString xml;
    if (!elementName.isEmpty())
        xml += u'<' + elementName + u'>';
    writeFixedElements(item, xml);
    writeExportRows(item, xml);
    if (!elementName.isEmpty())
        xml += u"</"_s + elementName + u'>';
    return xml;
}

void MobileRecord::writeFixedElements(CBCollectible& item, QString& xml) const
{
    xml += u"<id>%1</id>"_s.arg(item.uniqueID());
    xml += u"<collectionstatus>%1</collectionstatus>"_s.arg(
        escapedXMLString(item.CollectionStatusToXML()));
    xml += u"<hash>%1</hash>"_s.arg(escapedXMLString(item.NimboraHash()));
    xml += u"<tavid>%1</tavid>"_s.arg(escapedXMLString(item.checkedTavID()));
    // Notes, title and sort title are left out when empty, while the hash and the other identities
    // are written even then. Notes go through the CDATA escaping, unlike the other texts here.
    if (const QString notes = item.valueForKey(u"Notes").toString(); !notes.isEmpty())
        xml += u"<notes>%1</notes>"_s.arg(EscapedStrings::cdataEscapedXMLString(notes));
    if (!item.Title().isEmpty())
        xml += u"<title>%1</title>"_s.arg(escapedXMLString(item.Title()));
    if (const QString sortTitle = item.theSortTitle(); !sortTitle.isEmpty())
        xml += u"<sorttitle>%1</sorttitle>"_s.arg(escapedXMLString(sortTitle));
    xml += u"<index>%1</index>"_s.arg(item.Index());
    // The loan element appears only if there is a last loan and it answers toXML:; otherwise
    // nothing is written for it.
    if (Reflectable* loan = item.valueForKey(u"LastLoan").toObject()) {
        if (const std::optional<Value> element = loan->perform(u"toXML:", {Value(u"loan"_s)}))
            xml += element->toString();
    }
    // The flag depends only on whether a cover location is recorded; neither the path nor the
    // image goes into the record.
    xml +=
        item.frontCoverImageLocation().isEmpty() ? u"<cover>no</cover>"_s : u"<cover>yes</cover>"_s;
}

void MobileRecord::writeExportRows(CBCollectible& item, QString& xml) const
{
    m_metadata.collectibleExportMetadata().forEach(
        [&](const QString& key, const CBCollectibleExportMetadata& row) {
            CV_DEBUG(u"toXML: %1"_s.arg(key));
            const Value value = item.valueForKeyPath(row.keyPath);
            // Groups are tested before nil so that the enclosing group tags are written however
            // many members there are.
            if (!row.groupTag.isEmpty()) {
                xml += u'<' + row.groupTag + u'>';
                for (Reflectable* member : groupMembers(value, row.sortKey)) {
                    // A credit names its role from the tables this record is written with.
                    if (const auto* credit = dynamic_cast<const CBCreator*>(member)) {
                        xml += credit->toXML(row.tag, m_metadata);
                        continue;
                    }
                    // A member that does not answer the selector is skipped without a placeholder,
                    // unlike a single object in rowElement().
                    if (const std::optional<Value> element =
                            member->perform(row.exportSelector, {Value(row.tag)}))
                        xml += element->toString();
                }
                xml += u"</"_s + row.groupTag + u'>';
            } else if (value.isNil()) {
                // A nil value still gives an empty element, so a row is not dropped for lack of a
                // value.
                xml += u'<' + row.tag + u"/>"_s;
            } else if (!row.exportSelector.isEmpty()) {
                xml += rowElement(value, row.exportSelector, row.tag);
            } else {
                // The date rows' values are XML already.
                xml += u'<' + row.tag + u'>' + value.toString() + u"</"_s + row.tag + u'>';
            }
        });
}

} // namespace cv::model
