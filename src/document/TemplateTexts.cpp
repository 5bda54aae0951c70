/*
 * Builds two XML texts for the details templates as plain strings. One lists the fixed headings
 * with their labels, the other the fields with their metadata keys. Text that comes from the user
 * or the field table goes through escapedXMLString before it is placed in an attribute.
 */
#include "document/TemplateTexts.h"

#include "foundation/EscapedStrings.h"
#include "registry/CBApplicationDelegate.h"

#include <QStringList>

#include <array>
#include <utility>

namespace cv::document::TemplateTexts
{

namespace
{

using EscapedStrings::escapedXMLString;

// Takes its arguments as finished attribute text, so callers escape them first. The three are
// filled in by one arg call, which leaves a "%2" inside a name untouched; chained calls would
// replace it.
QString fieldElement(const QString& name, const QString& id, const QString& label)
{
    return QStringLiteral("<field name=\"%1\" id=\"%2\" label=\"%3\"/>").arg(name, id, label);
}

} // namespace

QString localizedTemplateTextXML(const QString& userDefinedTitle)
{
    const QString udfTitle =
        userDefinedTitle.isEmpty() ? QStringLiteral("User Defined") : userDefinedTitle;
    // "ttStories" twice: templates written for the older list read the last one.
    const std::array<std::pair<const char*, QString>, 14> labels{{
        {"ttComicDetails", QStringLiteral("Comic Details")},
        {"ttProductDetails", QStringLiteral("Product Details")},
        {"ttPersonalDetails", QStringLiteral("Personal Details")},
        {"ttCredits", QStringLiteral("Creators")},
        {"ttCharacters", QStringLiteral("Characters")},
        {"ttStories", QStringLiteral("Stories")},
        {"ttImageLinkDetails", QStringLiteral("Images")},
        {"ttFirst", QStringLiteral("First")},
        {"ttPrev", QStringLiteral("Previous")},
        {"ttUp", QStringLiteral("Up")},
        {"ttNext", QStringLiteral("Next")},
        {"ttLast", QStringLiteral("Last")},
        {"ttUserDefined", udfTitle},
        {"ttStories", QStringLiteral("Stories")},
    }};
    // The elements keep the order of the array, since the last of two equal ids matters to some
    // readers.
    QStringList fields;
    for (const auto& [id, label] : labels)
        fields.append(QStringLiteral("<field id=\"%1\" label=\"%2\"/>")
                          .arg(QLatin1String(id), escapedXMLString(label)));
    return QStringLiteral("<localizedtemplatetexts>%1</localizedtemplatetexts>")
        .arg(fields.join(QStringLiteral("    ")));
}

QString metadataXML(const CBApplicationDelegate& registry)
{
    QStringList fields;
    // Without a field-name table the result still holds the seven fixed fields.
    if (const auto rows = registry.fieldNameMetadata()) {
        rows->forEach([&fields](const QString&, const CBFieldNameMetadata& row) {
            // A row lacking its name or its key is skipped: three rows of which one has no key
            // give two elements, nine with the fixed ones.
            if (row.fieldName.isEmpty() || row.metadataKey.isEmpty())
                return;
            // The escaped name serves as both name and label.
            const QString label = escapedXMLString(row.fieldName);
            fields.append(fieldElement(label, escapedXMLString(row.metadataKey), label));
        });
    }
    const std::array<std::pair<const char*, const char*>, 7> fixed{{
        {"In Collection (0/1)", "dfInCollectionBit"},
        {"Thumbnail", "dfThumbFilePath"},
        {"BPComicLastReceivedVersion", "dfBPComicLastReceivedRevision"},
        {"BPSeriesID", "dfBPSeriesID"},
        {"TavComicID", "dfBPComicID"},
        {"Series First Letter", "dfDynSerieLetter"},
        {"My Rating", "dfDynRating"},
    }};
    // These names are literals without characters special to XML, so they are not escaped.
    for (const auto& [name, id] : fixed)
        fields.append(fieldElement(QLatin1String(name), QLatin1String(id), QLatin1String(name)));
    return QStringLiteral("<comicmetadata>\n%1\n</comicmetadata>").arg(fields.join(u'\n'));
}

} // namespace cv::document::TemplateTexts
