#pragma once

#include "model/xml/ResolvedKey.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{

class CBCharacter;
class CBCreator;
class CBItem;
class CBLink;
class CBLookupItem;
class CBPerson;
class CBSeries;
class Reflectable;
class Value;

// The nested elements of the item XML format: pick-list values, persons, series, credits,
// characters, links, dates and image URLs, each appended to the text being built. Every text and
// attribute value passes through the XML escaper; element names come from code.
//
// The writers hold what the format needs from outside the item (the role names, the locale of
// currency and date texts, the clock of the image URLs) so that one set of them can be pinned for
// reproducible output.
class ItemXmlElements
{
public:
    ItemXmlElements(const CBApplicationDelegate& metadata, QLocale locale, QDateTime now);

    // "<name>", then with `withDisplayElement` the display name, sort name, image, template image
    // and URL elements of the value, else only its escaped display name, then "</name>". Nothing
    // for no value.
    void pickListElement(QString& xml, const Reflectable* value, const QString& name,
                         bool withDisplayElement = true) const;
    // A publisher: as a pick-list value, with the URL after the sort name.
    void publisherElement(QString& xml, const Reflectable* value, const QString& name) const;
    // "<name><displayname>…</displayname></name>".
    void tagElement(QString& xml, const Reflectable* tag, const QString& name) const;
    // Credit persons, character persons, owners and loaners.
    void personElement(QString& xml, const CBPerson* person, const QString& name) const;
    void seriesElement(QString& xml, const CBSeries& series) const;
    void creditElement(QString& xml, const CBCreator& credit) const;
    void characterElement(QString& xml, const CBCharacter& character) const;
    void linkElement(QString& xml, const CBLink& link, bool isLocal) const;
    // "<name>", the year, month, day and date text children of the parts, "</name>"; written even
    // when no part is set.
    void dateElement(QString& xml, const Value& year, const Value& month, const Value& day,
                     const QString& name) const;
    // "<name boolvalue="1">Yes</name>" or "<name boolvalue="0">No</name>".
    static void yesNoElement(QString& xml, bool value, const QString& name);
    // "<name>", "</name>", and "<name>content</name>" with a content that is XML already.
    static void startTag(QString& xml, QStringView name);
    static void endTag(QString& xml, QStringView name);
    static void rawElement(QString& xml, QStringView name, QStringView content);
    // "<name>text</name>" with the text escaped.
    static void textElement(QString& xml, const QString& text, const QString& name);
    // "<name>text</name>" for a text that is not empty, escaped; nothing otherwise.
    static void textElementIfAny(QString& xml, const QString& text, const QString& name);

    // "file://" and the path percent-escaped as UTF-8, in a CDATA section.
    static QString fileUrl(const QString& path);
    // The file URL with "?" and the seconds since 2001-01-01 of the writers' clock, so that a page
    // that shows the image loads it again.
    QString timedFileUrl(const QString& path) const;
    // The amount as money in the writers' locale.
    QString currencyText(double amount) const;
    // A number as its plain decimal text: "12", "12.5".
    static QString numberText(double number);

    const CBApplicationDelegate& metadata() const { return m_metadata; }
    const QLocale& locale() const { return m_locale; }
    const QDateTime& now() const { return m_now; }

private:
    void lookupContent(QString& xml, const CBLookupItem& value, bool publisherUrl) const;
    // The year, month, day and date text elements of the parts.
    QString dateParts(const Value& year, const Value& month, const Value& day) const;

    static constexpr qsizetype kMaxCachedDates = 20000;

    const CBApplicationDelegate& m_metadata;
    QLocale m_locale;
    QDateTime m_now;
    ResolvedKey m_displayName{u"DisplayName"};
    ResolvedKey m_alias{u"Alias"};
    ResolvedKey m_seriesItems{u"BaseBookCollectibles"};
    ResolvedKey m_roleID{u"RoleID"};
    ResolvedKey m_creditPerson{u"CreditPerson"};
    ResolvedKey m_characterPerson{u"CharacterPerson"};
    // The date elements by their parts' texts: a collection holds a few thousand distinct dates,
    // and each takes the locale's date formatting. A writer serves one export or one page.
    mutable QHash<QString, QString> m_dateParts;
};

} // namespace cv::model
