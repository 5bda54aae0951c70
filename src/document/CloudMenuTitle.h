#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <vector>

namespace cv
{
class SecretStore;
}

namespace cv::document
{

// The application setting that names the cloud account (settings first, then the database's).
inline constexpr char kCloudUserNameKey[] = "NimboraUserName";

// The title of the cloud-collection menu item: "View My Collection" when the secret store holds
// the cloud account named in the settings, "What is TAV Cloud?" otherwise.
//
// A keyring may take long to answer (or ask the user to unlock it), and menus are validated often,
// so the answer is cached: title() never waits. refresh() looks the account up again on a worker
// thread and reports a changed title through titleChanged(). The store must therefore answer
// readSecret() from any thread.
class CloudMenuTitle : public QObject
{
    Q_OBJECT
public:
    // Answers the account's user name as the settings hold it; read on the calling thread.
    using UserNameSource = std::function<QString()>;

    // Starts the first look-up. `secrets` must outlive this object.
    CloudMenuTitle(const SecretStore& secrets, UserNameSource userName, QObject* parent = nullptr);
    // Waits for a look-up that is still running.
    ~CloudMenuTitle() override;

    // The service under which the account's secret is kept: "Comic Vardex Nimbora Sync".
    static QString keychainServiceName(const QString& applicationLongName);
    static QString titleForAccount(const QString& accountName);

    // The cached title; "What is TAV Cloud?" until a look-up found the account.
    QString title() const { return titleForAccount(m_accountName); }
    // The account the last look-up found; empty when none.
    QString accountName() const { return m_accountName; }
    // True while a look-up runs.
    bool isRefreshing() const { return m_pending > 0; }

public slots:
    // Looks the account up again; the latest call's answer wins.
    void refresh();

signals:
    void titleChanged(const QString& title);
    // Every look-up ends with this, changed or not.
    void refreshed();

private:
    struct Answer {
        quint64 generation;
        QString accountName;
    };

    // Takes the answers the workers left (queued by name, so the hand-over stays inside Qt and
    // the answers pass through a lock the thread checks can see).
    Q_INVOKABLE void takeAnswers();
    void accept(quint64 generation, const QString& accountName);

    const SecretStore& m_secrets;
    const UserNameSource m_userName;
    QString m_accountName;
    quint64 m_generation = 0;
    int m_pending = 0;
    std::mutex m_answersMutex;
    std::vector<Answer> m_answers;
    QThreadPool m_pool; // last member: destroyed (and waited for) first
};

} // namespace cv::document
