#include "app/lifecycle/CBApplication.h"

#include "app/commands/FileMenu.h"
#include "app/lifecycle/AppKeys.h"
#include "app/lifecycle/AppScanners.h"
#include "app/lifecycle/AppVersion.h"
#include "app/lifecycle/ApplicationLifecycle.h"
#include "app/lifecycle/CommandLine.h"
#include "app/lifecycle/DateLists.h"
#include "app/lifecycle/ExampleDatabase.h"
#include "app/lifecycle/FirstPaintProbe.h"
#include "app/lifecycle/KeyEventFilter.h"
#include "app/lifecycle/StartWindow.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/NewDatabasePanel.h"
#include "app/session/RecentDocuments.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DocumentWindowParts.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/DocumentSchema.h"
#include "document/PackageError.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "folders/FolderGroupSetStore.h"
#include "foundation/AppFolders.h"
#include "foundation/ProductNames.h"
#include "mainwindow/covers/CoverCache.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/frame/MainWindowKeys.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "model/core/NotificationCenter.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "platform/keychain/KeychainSecretStore.h"
#include "registry/CBComicApplicationDelegate.h"
#include "ui/DesktopUrlOpener.h"
#include "ui/MessageBoxAlerts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QStandardPaths>
#include <QUuid>

#include <unistd.h>

namespace cv::app
{

// Everything the application owns, in the order it is built; members are destroyed in reverse,
// so windows go before the settings they write to.
struct CBApplication::Services {
    std::unique_ptr<document::UserDefaults> defaults;
    model::NotificationCenter notifications;
    std::unique_ptr<KeyEventFilter> keyFilter;
    std::unique_ptr<AppScanners> scanners;
    CBComicApplicationDelegate registry;
    DesktopUrlOpener urlOpener;
    MessageBoxAlerts alerts;
    // The cloud account's password lives in the desktop's keyring.
    platform::KeychainSecretStore secrets;
    mainwindow::LayoutSizes layoutSizes;
    std::unique_ptr<DocumentWindows> windows;
    std::unique_ptr<DocumentSession> session;
    std::unique_ptr<SessionPreferenceStore> preferences;
    // The open database's preferences over the user defaults, for its window's lists.
    std::unique_ptr<document::PreferenceStores> documentStores;
    std::unique_ptr<ApplicationLifecycle> lifecycle;
    // The start window's File menu: everything but Close.
    FileCommands startCommands;
    std::unique_ptr<StartWindow> startWindow;
};

namespace
{

// The details templates: installed beside the program, else those of the source tree it was
// built from.
QString templateFolder()
{
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/comic-vardex/Templates");
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(CV_SOURCE_TEMPLATES_DIR);
}

// The web engine refuses to run its sandbox for the super-user and ends the whole process; such
// a run shows the details in the text browser instead.
bool detailsInWebEngine()
{
    return ::geteuid() != 0;
}

// Shift and Alt held, and no other modifier, switch the debug log on at launch.
bool debugModifiersHeld()
{
    const Qt::KeyboardModifiers relevant =
        QGuiApplication::queryKeyboardModifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return relevant == (Qt::ShiftModifier | Qt::AltModifier);
}

// The databases of this application are folders; a package chosen from inside is taken whole.
QString packageFolderOf(const QString& chosen)
{
    QDir dir(chosen);
    do {
        if (dir.dirName().endsWith(QLatin1String(".vdxp")))
            return dir.absolutePath();
    } while (dir.cdUp());
    return chosen;
}

} // namespace

CBApplication::CBApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_services(std::make_unique<Services>())
{
    setApplicationName(ProductNames::applicationLongName());
    setApplicationDisplayName(ProductNames::applicationLongName());
    // The About window and the web pages' "from" address read the version from here.
    setApplicationVersion(AppVersion::current().appVersion());
    setDesktopFileName(QStringLiteral("comic-vardex"));
    setWindowIcon(QIcon(QStringLiteral(":/app/comic-vardex-256.png")));
    setQuitOnLastWindowClosed(false);

    Services& s = *m_services;
    // The registered layer comes at launch, after the template defaults have been filled.
    s.defaults =
        std::make_unique<document::UserDefaults>(document::UserDefaults::standardFilePath());
    s.keyFilter = std::make_unique<KeyEventFilter>(s.notifications);
    s.scanners = std::make_unique<AppScanners>(*s.defaults, s.notifications);
    s.keyFilter->setInterceptor([scanners = s.scanners.get()](QObject* receiver, QEvent* event) {
        return scanners->filterEvent(receiver, event);
    });
    s.registry.init();
    CBApplicationDelegate::setShared(&s.registry);
    s.layoutSizes = mainwindow::LayoutSizes(
        s.defaults->dictionaryValue(QLatin1String(mainwindow::MainWindowKeys::kLayoutSizes)));

    const FileCommands commands{
        [this] { newDocument(); },
        [this] { openDocument(); },
        [this](const QString& path) { openRecent(path); },
        [this] { return RecentDocuments::paths(*m_services->defaults); },
        [this] { RecentDocuments::clear(*m_services->defaults); },
        [this] { closeDocument(); },
        [this] { quitApplication(); },
    };
    s.windows = std::make_unique<DocumentWindows>(*s.defaults, s.layoutSizes, commands, [this] {
        return !FolderGroupSetStore::currentFolderStructure(*m_services->preferences,
                                                            &m_services->registry)
                    .isEmpty();
    });
    s.session = std::make_unique<DocumentSession>(s.notifications, *s.defaults, *s.windows);
    s.preferences = std::make_unique<SessionPreferenceStore>(*s.defaults, *s.session);
    s.windows->setDocumentBinder(
        [this](mainwindow::CBLayoutWindowController& window) { bindDocumentWindow(window); });
    s.lifecycle = std::make_unique<ApplicationLifecycle>(ApplicationLifecycle::Services{
        *s.defaults, *s.session, s.urlOpener, &s.registry, ExampleDatabase::examplePath(),
        QString::fromLatin1(ExampleDatabase::kBundledArchive), &s.alerts});

    s.startCommands = commands;
    s.startCommands.closeDocument = nullptr;
    // Queued: closing deletes the window, which is still inside its close event.
    connect(s.windows.get(), &DocumentWindows::closeRequested, this, &CBApplication::closeDocument,
            Qt::QueuedConnection);
    // Quitting through the session manager or a signal skips our Quit command.
    connect(this, &QCoreApplication::aboutToQuit, this, &CBApplication::terminate);

    s.lifecycle->setupDefaults();
    s.registry.awakeFromNib();
    // The desktop's own font and size, as the list font until the user chooses another.
    setDefaultFont(font());
}

void CBApplication::bindDocumentWindow(mainwindow::CBLayoutWindowController& window)
{
    Services& s = *m_services;
    document::CBComicDocument* document = s.session->document();
    document::DocumentPreferences* preferences = s.session->preferences();
    if (!document || !document->context() || !preferences)
        return;
    s.documentStores = std::make_unique<document::PreferenceStores>(*s.defaults, *preferences);
    s.alerts.setParentWindow(&window);
    app::bindDocumentWindow(
        window,
        {*document, *s.defaults, s.notifications, *s.preferences, s.registry, s.alerts, s.urlOpener,
         templateFolder(), CoverCache::defaultThumbnailFolder(), detailsInWebEngine(),
         [this] { newDocument(); }, applicationCommands(), s.scanners.get(), &s.secrets},
        *s.documentStores);
}

ApplicationCommands CBApplication::applicationCommands()
{
    DocumentSession& session = *m_services->session;
    return {[&session](const QString& path, document::PackageError* error) {
                return session.openDocument(path, error);
            },
            [&session](const document::BackupMenuEntry& entry, document::PackageError* error) {
                return session.restoreBackup(entry, error);
            },
            {},
            [this] { return defaultFont(); },
            [this](const QFont& font) { setDefaultFont(font); },
            [&session](document::PackageError* error) { return session.mayLetDocumentGo(error); }};
}

CBApplication::~CBApplication()
{
    // Events dispatched from here on no longer reach the scanners, which go with the services.
    if (m_services && m_services->keyFilter)
        m_services->keyFilter->setInterceptor({});
    // The document window's lists hold the open database's objects: the window goes first.
    if (m_services && m_services->windows)
        m_services->windows->closeDocumentWindow();
    CBApplicationDelegate::setShared(nullptr);
}

CBApplication* CBApplication::shared()
{
    return qobject_cast<CBApplication*>(QCoreApplication::instance());
}

int CBApplication::run()
{
    Services& s = *m_services;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const LaunchOptions options = parseLaunchOptions(arguments);
    if (!options.problem.isEmpty())
        qWarning("%s", qPrintable(options.problem));
    if (options.exitAfterFirstPaint)
        installEventFilter(new FirstPaintProbe([this] { quitApplication(); }, this));

    s.lifecycle->willFinishLaunching(options.debugLog || debugModifiersHeld());
    for (const QString& path : options.packagePaths) {
        document::PackageError error;
        if (!s.session->openDocument(path, &error))
            reportFailure(tr("The collection could not be opened."), error);
    }
    s.lifecycle->didFinishLaunching();
    s.scanners->didFinishLaunching();
    updateStartWindow();
    return exec();
}

bool CBApplication::notify(QObject* receiver, QEvent* event)
{
    if (m_services && m_services->keyFilter && m_services->keyFilter->filter(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}

KeyEventFilter& CBApplication::keyEventFilter() const
{
    return *m_services->keyFilter;
}

void CBApplication::setDefaultFont(const QFont& font)
{
    if (font == m_defaultFont && m_rowHeights.tableRowHeight > 0)
        return;
    m_defaultFont = font;
    m_rowHeights = RowHeights::forLineHeight(QFontMetricsF(font).height());
    if (hasMainWindowDocument()) {
        document::UserDefaults& defaults = *m_services->defaults;
        defaults.setValue(QLatin1String(AppKeys::kFontName), font.family());
        defaults.setValue(QLatin1String(AppKeys::kFontPointSize), font.pointSizeF());
    }
    emit defaultFontChanged();
}

QStringList CBApplication::arrayOfYears() const
{
    if (m_years.isEmpty())
        m_years = DateLists::arrayOfYears(QDate::currentDate());
    return m_years;
}

QStringList CBApplication::arrayOfMonths() const
{
    return DateLists::arrayOfMonths();
}

QStringList CBApplication::arrayOfDays() const
{
    return DateLists::arrayOfDays();
}

bool CBApplication::hasMainWindowDocument() const
{
    return m_services && m_services->session && m_services->session->hasOpenDocument();
}

QString CBApplication::temporaryFile()
{
    return QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString CBApplication::supportFolder()
{
    return AppFolders::applicationSupportDirectory();
}

void CBApplication::newDocument()
{
    if (!documentMayGo(tr("The collection could not be created.")))
        return;
    const QString chosen = NewDatabasePanel::choosePath(activeWindow());
    if (chosen.isEmpty())
        return;
    document::PackageError error;
    if (!m_services->session->createDocument(chosen, &error))
        reportFailure(tr("The collection could not be created."), error);
    updateStartWindow();
}

void CBApplication::openDocument()
{
    if (!documentMayGo(tr("The collection could not be opened.")))
        return;
    const QString chosen = QFileDialog::getExistingDirectory(
        activeWindow(), tr("Open Collection"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!chosen.isEmpty())
        openRecent(packageFolderOf(chosen));
}

void CBApplication::openRecent(const QString& path)
{
    document::PackageError error;
    if (!m_services->session->openDocument(path, &error))
        reportFailure(tr("The collection could not be opened."), error);
    updateStartWindow();
}

void CBApplication::closeDocument()
{
    if (!documentMayGo(tr("The collection could not be closed.")))
        return;
    if (!m_services->lifecycle->shouldCloseDocument())
        return;
    m_services->session->closeDocument();
    updateStartWindow();
}

void CBApplication::quitApplication()
{
    if (!documentMayGo(tr("%1 could not quit.").arg(ProductNames::applicationLongName())))
        return;
    // A database that cannot be saved is not left without asking.
    if (!m_terminated && !m_services->lifecycle->shouldTerminate())
        return;
    // The shutdown runs while the database and its window are still there; quit() would close
    // the windows first, and the window's close is the user's "close this database".
    terminate();
    quit();
}

void CBApplication::terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_services->startWindow)
        m_services->startWindow->hide();
    m_services->lifecycle->willTerminate();
}

void CBApplication::updateStartWindow()
{
    Services& s = *m_services;
    if (hasMainWindowDocument()) {
        if (s.startWindow)
            s.startWindow->hide();
        return;
    }
    // Made when first shown: a start that opens a database never needs it.
    if (!s.startWindow) {
        s.startWindow = std::make_unique<StartWindow>(s.startCommands);
        connect(s.startWindow.get(), &StartWindow::quitRequested, this,
                &CBApplication::quitApplication);
    }
    StartWindow& start = *s.startWindow;
    start.show();
    start.raise();
    start.activateWindow();
}

bool CBApplication::documentMayGo(const QString& failureTitle)
{
    document::PackageError error;
    if (m_services->session->mayLetDocumentGo(&error))
        return true;
    reportFailure(failureTitle, error);
    return false;
}

void CBApplication::reportFailure(const QString& title, const document::PackageError& error)
{
    QString message = error.message.isEmpty() ? title : error.message;
    m_services->alerts.setParentWindow(activeWindow());
    m_services->alerts.ask(
        {AlertStyle::Warning, title, message, error.suggestion, {QStringLiteral("OK")}, 0, 0});
}

} // namespace cv::app

#include "moc_CBApplication.cpp"
