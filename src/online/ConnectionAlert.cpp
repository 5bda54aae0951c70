/*
 * Asks a warning question with two buttons and opens the troubleshooting page if the first is
 * chosen. The text depends on whether a failure was given and whether a database address is set.
 */
#include "online/ConnectionAlert.h"

#include "foundation/Alerts.h"
#include "foundation/ProductNames.h"
#include "foundation/UrlOpener.h"
#include "online/OnlineAddress.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"

#include <QUrl>

namespace cv
{

void showConnectionAlert(const OnlineEnvironment& environment, const QString& failure)
{
    AlertQuestion question;
    question.style = AlertStyle::Warning;
    question.message = QStringLiteral("Internet Connection Error");
    const QString hint = QStringLiteral(
        "Can't connect to the internet. Maybe a firewall is blocking this program's access?");
    // What the request met comes first; the firewall is only one cause among several, and none
    // at all when no address is set.
    if (failure.isEmpty())
        question.informativeText = hint;
    else if (environment.settings().queryHost().trimmed().isEmpty())
        question.informativeText =
            failure + QStringLiteral(" Set the online database's address in the preferences.");
    else
        question.informativeText =
            failure + QStringLiteral(" Check the online database's address in the preferences "
                                     "and the network connection; a firewall may also block "
                                     "this program's access.");
    // The order matters: the default button, the escape button and the test of the answer all
    // refer to these positions.
    question.buttons = {QStringLiteral("Check our trouble shooting guide here"),
                        QStringLiteral("OK")};
    question.defaultButton = 0;
    question.escapeButton = 1;
    // Only the guide button, at position 0, goes on; OK and Escape both answer 1 and end here.
    if (environment.alerts().ask(question) != 0)
        return;
    // The application's name is part of the path in lower case, so a program called "Shelf" would
    // ask for "/shelf/manual/topic/connection-problems".
    const QString page = OnlineAddress::onHost(
        environment.settings().makerSite(), QStringLiteral("/%1/manual/topic/connection-problems")
                                                .arg(ProductNames::applicationName().toLower()));
    // No page results when the maker's site is not set, and then nothing is opened.
    if (!page.isEmpty())
        environment.urlOpener().openUrl(QUrl(page));
}

} // namespace cv
