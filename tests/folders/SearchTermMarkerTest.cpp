/*
 * Feeds small HTML pages to markSearchTerm and compares what comes back with hand-written markup.
 * The first test wraps a body fragment in a page whose head also holds the term, marks it, cuts
 * the body out again and compares it without line breaks. The second looks at the whole result
 * instead, because it is about the head and about input that must come back unchanged.
 */
#include "folders/SearchTermMarker.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// Falls back to the whole text when either tag is missing, so a failed comparison then shows the
// complete output.
QString bodyOf(const QByteArray& html)
{
    const QString text = QString::fromUtf8(html);
    const qsizetype start = text.indexOf(u"<body>"_s);
    const qsizetype end = text.indexOf(u"</body>"_s);
    // The 6 is the length of "<body>": with the tag at 40 and "</body>" at 60, the content starts
    // at 46 and is 60 - 40 - 6 = 14 characters long.
    return start < 0 || end < 0 ? text : text.mid(start + 6, end - start - 6);
}

QString withoutLineBreaks(QString text)
{
    return text.remove(u'\n');
}

QByteArray page(const QString& body)
{
    // The title and the style rule both contain "batman", so a marker that strays into the head
    // changes them.
    return (u"<html><head><title>Batman</title><style>.batman{}</style></head><body>"_s + body +
            u"</body></html>"_s)
        .toUtf8();
}

TEST(SearchTermMarker, MarksTheFirstOccurrencePerElementInTextOnly)
{
    struct Case {
        const char* name;
        QString term;
        QString body;
        QString expected;
    };
    // The bodies are written as the serialiser returns them, since the comparison is textual:
    // attribute order, quotes and escapes such as &lt; must match exactly.
    const std::vector<Case> cases = {
        {"first occurrence in each element, case kept", u"batman"_s,
         u"<p>Batman and BATMAN</p><p>Robin and Batman</p>"_s,
         u"<p><span class=\"searchresult\">Batman</span> and BATMAN</p>"
         u"<p>Robin and <span class=\"searchresult\">Batman</span></p>"_s},
        {"never inside an attribute", u"bat"_s,
         u"<p title=\"bat\" class=\"bat\">the bat cave</p>"_s,
         u"<p title=\"bat\" class=\"bat\">the <span class=\"searchresult\">bat</span> cave</p>"_s},
        {"one mark per element, nested elements keep their own", u"gold"_s,
         u"<div>gold <b>gold</b> gold<i>gold</i></div>"_s,
         u"<div><span class=\"searchresult\">gold</span> <b>gold</b> gold<i>gold</i></div>"_s},
        {"a later text of an element when the first has none", u"arc"_s,
         u"<td><b>Story</b> arc</td>"_s,
         u"<td><b>Story</b> <span class=\"searchresult\">arc</span></td>"_s},
        {"http marks nothing in links", u"http"_s,
         u"<p><a href=\"http://x.invalid/\">http://x.invalid/</a></p>"_s,
         u"<p><a href=\"http://x.invalid/\">http://x.invalid/</a></p>"_s},
        {"elements holding images are left alone", u"cover"_s,
         u"<p>cover <img src=\"cover.png\"></p>"_s, u"<p>cover <img src=\"cover.png\"></p>"_s},
        {"markup-like text stays text", u"<b>"_s, u"<p>a &lt;b&gt; tag</p>"_s,
         u"<p>a <span class=\"searchresult\">&lt;b&gt;</span> tag</p>"_s},
        {"no occurrence", u"joker"_s, u"<p>Batman</p>"_s, u"<p>Batman</p>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides lose their line breaks, so none of the cases can tell whether a break inside
        // a text was kept.
        const QString marked = bodyOf(markSearchTerm(page(c.body), c.term));
        // The serialiser may add line breaks between block elements.
        EXPECT_EQ(withoutLineBreaks(marked), withoutLineBreaks(c.expected)) << marked.toStdString();
    }
}

TEST(SearchTermMarker, LeavesTheHeadAndEmptyTermsAlone)
{
    const QByteArray original = page(u"<p>Batman</p>"_s);
    // An empty term must return the very same bytes, which also rules out a round trip through the
    // parser and serialiser.
    EXPECT_EQ(markSearchTerm(original, QString()), original);
    const QString marked = QString::fromUtf8(markSearchTerm(original, u"batman"_s));
    EXPECT_TRUE(marked.contains(u"<title>Batman</title>"_s));
    EXPECT_TRUE(marked.contains(u".batman{}"_s));
    // Counts over the whole document, so one hit means the paragraph was marked and nothing was
    // added to the head.
    EXPECT_EQ(marked.count(u"searchresult"_s), 1);
}

} // namespace
