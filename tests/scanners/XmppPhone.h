#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace cv::test
{

// The phone app's side of the link for the tests: a second XMPP account that logs in, shows
// itself online and sends chat messages. Pumped by the caller (pump()) on the test's thread.
class XmppPhone
{
public:
    XmppPhone(const QString& jid, const QString& password, const QString& host, quint16 port,
              const QString& caFile);
    ~XmppPhone();
    XmppPhone(const XmppPhone&) = delete;
    XmppPhone& operator=(const XmppPhone&) = delete;

    bool connect();
    bool isOnline() const;
    void pump();
    void sendChat(const QString& to, const QString& text);
    void goOffline();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace cv::test
