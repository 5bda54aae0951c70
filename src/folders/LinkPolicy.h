#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace cv
{

// How a load in the details pane came about.
enum class NavigationType {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    Other, // loads made by the program itself, such as the page
};

// What the pane knows about the shown item when a link is clicked.
struct LinkContext {
    // The item's stored local links (plain paths or file URLs): the only files a page may open.
    QStringList localLinks;
    // The main window's last selected object is exactly a comic (not a story or another kind).
    bool selectionIsComic = false;
};

// What the pane does with a navigation.
struct LinkDecision {
    enum class Action {
        Load,          // let the view load it (the page itself)
        Refuse,        // neither load nor act
        Ignore,        // a click that does nothing
        SearchCover,   // open the cover image search for the current item
        EditRating,    // open the rating popup
        ShowImage,     // show `target` (a file path or address) in the image popup
        OpenLocalFile, // open `target`, one of the item's local links, with its application
        ToggleRead,    // toggle the read state of the selected comic
        OpenExternal,  // open `url` in the user's browser or mail program
    };

    Action action = Action::Ignore;
    QString target;
    QUrl url;

    friend bool operator==(const LinkDecision&, const LinkDecision&) = default;
};

// The link protocol through which templates call back into the application. Pages carry item
// data from online replies, so only the pseudo-links, the item's own local links and web or
// mail addresses do anything; every other scheme, and files that could run something
// (desktop entries), are ignored.
// `link` is the clicked link's absolute address and `image` the clicked image's; either may be
// empty.
LinkDecision decideNavigation(NavigationType type, const QUrl& link, const QUrl& image,
                              const LinkContext& context);

} // namespace cv
