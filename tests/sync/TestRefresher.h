#pragma once

// The online refresh of added comics, answered on the next turn of the event loop as the online
// client answers.

#include "model/entities/CBCollectible.h"
#include "sync/OlderSyncPorts.h"

#include <QList>
#include <QStringList>
#include <QTimer>

namespace cv::test
{

// Answers each refresh with the next code (0 when none is left) and records the titles.
class TestRefresher : public sync::NimboraRefresher
{
public:
    void refresh(model::CBCollectible& item, std::function<void(int)> done) override
    {
        refreshed.append(item.Title());
        const int code = codes.isEmpty() ? 0 : codes.takeFirst();
        QTimer::singleShot(0, [done, code] { done(code); });
    }
    QStringList refreshed;
    QList<int> codes;
};

} // namespace cv::test
