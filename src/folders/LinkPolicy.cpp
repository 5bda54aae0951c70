/*
 * Sorts a navigation in the details pane into one of a fixed set of actions; the result only names
 * the action, and carrying it out is left to the caller. Loads made by the program pass, while
 * form, history and reload navigations are refused. A click goes through a chain of tests in which
 * the first match wins: pseudo-links, local images, marked local files and finally the plain
 * scheme. A marked file is opened only if its path equals one of the item's stored links after
 * both are normalised.
 */
#include "folders/LinkPolicy.h"

#include <QDir>

namespace cv
{

namespace
{

constexpr QLatin1StringView kLocalMarker("http://local_");

// The pseudo-addresses are compared by host, so "http://editrating.html" and
// "http://editrating.html/" are the same link.
bool isPseudoLink(const QUrl& url, QLatin1StringView host)
{
    return url.scheme() == u"http" && url.host() == host &&
           (url.path().isEmpty() || url.path() == u"/") && !url.hasQuery();
}

bool isFileUrl(const QUrl& url)
{
    return url.isLocalFile();
}

// A local link as a comparable path, whichever form it was stored in.
QString normalisedPath(const QString& stored)
{
    const QString path =
        stored.startsWith(u"file:", Qt::CaseInsensitive) ? QUrl(stored).toLocalFile() : stored;
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

bool mayRunSomething(const QString& path)
{
    return path.endsWith(u".desktop", Qt::CaseInsensitive);
}

// The text after the marker names a file; it is decoded both as the templates write it (plus
// signs for spaces) and plainly, so that a name with a real plus sign is found as well.
LinkDecision localFileDecision(const QString& linkText, const LinkContext& context)
{
    // The caller has already found the marker, so indexOf cannot be -1 here. From "b+c.pdf" the
    // candidates are "b c.pdf" and then "b+c.pdf"; plus signs are replaced before decoding, so an
    // escaped "%2B" stays a plus in both.
    const QString encoded = linkText.mid(linkText.indexOf(kLocalMarker) + kLocalMarker.size());
    const QStringList candidates = {
        QUrl::fromPercentEncoding(QString(encoded).replace(u'+', u' ').toUtf8()),
        QUrl::fromPercentEncoding(encoded.toUtf8()),
    };
    for (const QString& candidate : candidates) {
        const QString wanted = normalisedPath(candidate);
        if (wanted.isEmpty() || mayRunSomething(wanted))
            continue;
        // The page's text only selects among the stored links; a path that equals none of them
        // ends in the default decision, Ignore.
        for (const QString& stored : context.localLinks) {
            if (normalisedPath(stored) == wanted)
                return {LinkDecision::Action::OpenLocalFile, wanted, {}};
        }
    }
    return {};
}

LinkDecision linkClicked(const QUrl& link, const QUrl& image, const LinkContext& context)
{
    using Action = LinkDecision::Action;
    if (isPseudoLink(link, QLatin1StringView("changeread.html")))
        return {context.selectionIsComic ? Action::ToggleRead : Action::Ignore, {}, {}};
    if (isPseudoLink(link, QLatin1StringView("searchcover.html")))
        return {Action::SearchCover, {}, {}};
    // An image that links to a web page or a pseudo-link is not caught here; its link decides in
    // the tests below.
    if (isFileUrl(image) && (link.isEmpty() || isFileUrl(link)))
        return {Action::ShowImage, image.toLocalFile(), {}};
    if (isPseudoLink(link, QLatin1StringView("editrating.html")))
        return {Action::EditRating, {}, {}};
    if (isPseudoLink(link, QLatin1StringView("personimage.html"))) {
        if (image.isEmpty())
            return {};
        return {Action::ShowImage,
                image.toString(QUrl::FullyEncoded)
                    .replace(QStringLiteral("/small/"), QStringLiteral("/original/")),
                {}};
    }
    // The encoded form keeps percent escapes intact for localFileDecision, which would otherwise
    // decode them twice.
    const QString linkText = link.toString(QUrl::FullyEncoded);
    // This has to come before the scheme test: marked links are http addresses too, and one that
    // matches no stored file would be sent to the browser instead of being ignored.
    if (linkText.contains(kLocalMarker))
        return localFileDecision(linkText, context);
    const QString scheme = link.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return {Action::OpenExternal, {}, link};
    return {};
}

} // namespace

LinkDecision decideNavigation(NavigationType type, const QUrl& link, const QUrl& image,
                              const LinkContext& context)
{
    switch (type) {
    case NavigationType::Other:
        return {LinkDecision::Action::Load, {}, {}};
    case NavigationType::LinkClicked:
        return linkClicked(link, image, context);
    case NavigationType::FormSubmitted:
    case NavigationType::BackForward:
    case NavigationType::Reload:
    case NavigationType::FormResubmitted:
        break;
    }
    return {LinkDecision::Action::Refuse, {}, {}};
}

} // namespace cv
