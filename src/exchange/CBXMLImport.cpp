#include "exchange/CBXMLImport.h"

#include "exchange/ImportEnvironment.h"
#include "exchange/XMLItemReaders.h"
#include "exchange/XMLReadAhead.h"
#include "foundation/CBDebugger.h"
#include "foundation/XmlDocument.h"
#include "model/core/MatchIndex.h"
#include "model/entities/CBComic.h"
#include "model/entities/CoverPaths.h"
#include "model/store/Context.h"
#include "model/store/JournalCheckpointer.h"
#include "model/store/MatchStoreAccess.h"
#include "model/xml/ComicReplyReader.h"
#include "registry/CBApplicationDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace cv::exchange
{

namespace
{

constexpr qint64 kStepMilliseconds = 30;

QString pluralLower(const CBApplicationDelegate& registry)
{
    return registry.collectiblesName().toLower();
}

} // namespace

QString coverInFolder(const QString& recordText, const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QString path = model::CoverPaths::decodedRecordPath(recordText);
    if (const qsizetype query = path.indexOf(u'?'); query >= 0)
        path.truncate(query);
    path.replace(u'\\', u'/');
    const QString name = path.section(u'/', -1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    const QDir dir(folder);
    const QFileInfo candidate(dir.filePath(name));
    // A regular file really inside the folder: a link leading elsewhere does not count.
    if (!candidate.isFile() ||
        !candidate.canonicalFilePath().startsWith(dir.canonicalPath() + u'/'))
        return {};
    // The loader decodes percent escapes again; the path goes back in the form it expects.
    return QString::fromUtf8(QUrl::toPercentEncoding(candidate.filePath(), "/"));
}

CBXMLImport::CBXMLImport(model::Context& context, const CBApplicationDelegate& registry,
                         QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_registry(registry)
    , m_parsed(std::make_unique<ParsedItemQueue>())
{
}

CBXMLImport::~CBXMLImport()
{
    stopReadingAhead();
    stopCheckpointing();
    forgetMatches();
    restoreEnvironment();
}

void CBXMLImport::useImportEnvironment()
{
    model::ModelEnvironment* own = m_context.environment();
    if (!own || m_environment)
        return;
    m_ownEnvironment = own;
    m_environment = std::make_unique<ImportEnvironment>(*own);
    m_context.setEnvironment(m_environment.get());
}

void CBXMLImport::restoreEnvironment()
{
    if (!m_environment)
        return;
    if (m_context.environment() == m_environment.get())
        m_context.setEnvironment(m_ownEnvironment);
    // Its end sends what the last batch posted.
    m_environment.reset();
    m_ownEnvironment = nullptr;
}

void CBXMLImport::startCheckpointing()
{
    if (m_checkpointer || m_context.role() != model::Context::Role::Background)
        return;
    try {
        m_checkpointer = std::make_unique<model::JournalCheckpointer>(m_context.store());
        m_context.setCheckpointAtCommit(false);
    } catch (const std::exception& problem) {
        // The commits go on checkpointing themselves.
        CV_DEBUG(QStringLiteral("No checkpoints beside the import: %1").arg(problem.what()));
        m_checkpointer.reset();
    }
}

void CBXMLImport::stopCheckpointing()
{
    if (!m_checkpointer)
        return;
    // Its last checkpoint takes in the last batch.
    m_checkpointer.reset();
    try {
        m_context.setCheckpointAtCommit(true);
    } catch (const std::exception& problem) {
        CV_DEBUG(QStringLiteral("Checkpoints at commit not restored: %1").arg(problem.what()));
    }
}

void CBXMLImport::rememberMatches()
{
    // A context answers for one run at a time; another's index is left alone.
    if (m_context.matchIndex())
        return;
    m_matches = std::make_unique<model::MatchIndex>(model::matchStoreAccess(m_context));
    m_context.setMatchIndex(m_matches.get());
    // A context with nothing unsaved reports every object from here on: names no object holds
    // are then known without asking the store.
    if (!m_context.hasChanges())
        m_matches->nothingUnsaved();
}

void CBXMLImport::forgetMatches()
{
    if (m_matches && m_context.matchIndex() == m_matches.get())
        m_context.setMatchIndex(nullptr);
    m_matches.reset();
}

void CBXMLImport::cancel()
{
    m_cancelled = true;
    // A loader waiting for parsed items, and a reader waiting for room, stop waiting.
    m_parsed->stop();
}

void CBXMLImport::stopReadingAhead()
{
    // Waits for the reader: the file and the queue are the loader's again.
    m_readAhead.reset();
}

void CBXMLImport::start(const QString& file, const QString& coverFolder)
{
    if (isRunning())
        return;
    m_path = file;
    m_coverFolder = coverFolder;
    m_cancelled = false;
    m_total = 0;
    m_processed = m_imported = m_unreadable = m_unsaved = m_committing = 0;
    m_awaitingCommit = false;
    m_saveError.clear();
    QString problem;
    if (!openFile(&problem)) {
        finish({XMLImportOutcome::Kind::Failed, 0, 0, problem});
        return;
    }
    m_counter = std::make_unique<XMLItemCounter>(m_registry.baseXMLTag());
    m_pass = Pass::Counting;
    emit progress(100, QStringLiteral("Analyzing XML file"), true);
    QTimer::singleShot(0, this, &CBXMLImport::step);
}

void CBXMLImport::runToEnd()
{
    while (isRunning())
        step();
}

bool CBXMLImport::openFile(QString* problem)
{
    m_file.close();
    const QFileInfo info(m_path);
    // Only a regular file is read: a folder, a device or a pipe would never end or block.
    if (!info.exists()) {
        *problem = QStringLiteral("The file \"%1\" does not exist.").arg(m_path);
        return false;
    }
    if (!info.isFile()) {
        *problem = QStringLiteral("\"%1\" is not a file that can be imported.").arg(m_path);
        return false;
    }
    m_file.setFileName(m_path);
    // Unbuffered: the chunks are large already, and each read sees the file as it is now.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *problem = QStringLiteral("The file \"%1\" could not be read: %2")
                       .arg(m_path, m_file.errorString());
        return false;
    }
    return true;
}

bool CBXMLImport::feed(HardenedPushParser& parser)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray buffer(m_chunkBytes, Qt::Uninitialized);
    while (!m_cancelled && !parser.failed()) {
        const qint64 read = m_file.read(buffer.data(), buffer.size());
        if (read <= 0) {
            // The end of the file, or a read error: the parser says whether the document is
            // complete.
            parser.parseEnd();
            return true;
        }
        parser.parseData(QByteArrayView(buffer.constData(), read));
        if (clock.elapsed() >= kStepMilliseconds)
            break;
    }
    return parser.failed();
}

void CBXMLImport::step()
{
    try {
        advance();
    } catch (const std::exception& problem) {
        abandon(QString::fromUtf8(problem.what()));
    }
}

void CBXMLImport::abandon(const QString& reason)
{
    // The item under way may be half made: what was loaded since the last save goes, as far as
    // the store still answers; the batches saved before stay.
    try {
        m_context.rollback();
    } catch (const std::exception& problem) {
        CV_DEBUG(QStringLiteral("Rollback after a failed import: %1").arg(problem.what()));
    }
    m_unsaved = 0;
    QString text = QStringLiteral("The import stopped: %1").arg(reason);
    if (m_pass == Pass::Importing) {
        if (!confirmCommitted())
            text += u'\n' + m_saveError;
        text += importedCount();
    }
    finish({XMLImportOutcome::Kind::Failed, m_imported, m_unreadable, text});
}

void CBXMLImport::advance()
{
    if (m_pass == Pass::Idle)
        return;
    if (m_cancelled) {
        const bool saved = m_pass != Pass::Importing || (saveBatch() && confirmCommitted());
        finish({XMLImportOutcome::Kind::Cancelled, m_imported, m_unreadable,
                saved ? QString() : m_saveError});
        return;
    }
    if (m_pass == Pass::Counting) {
        const bool done = feed(*m_counter);
        if (m_cancelled)
            return advance();
        if (m_counter->failed()) {
            fail(QStringLiteral("XML Parsing error: %1").arg(m_counter->errorMessage()));
            return;
        }
        if (!done) {
            QTimer::singleShot(0, this, &CBXMLImport::step);
            return;
        }
        const quint64 count = m_counter->numberOfTags();
        m_counter.reset();
        if (count == 0) {
            fail(QStringLiteral("No %1 found in the import file.").arg(pluralLower(m_registry)));
            return;
        }
        startImporting(count);
        return;
    }
    importStep();
}

void CBXMLImport::importStep()
{
    if (m_readAhead) {
        readAheadStep();
        return;
    }
    // The items of a turn find their series, persons and lists in one read transaction; the
    // batch save ends it before writing.
    const model::Context::ReadScope reading(m_context);
    const bool done = feed(*m_collector);
    if (m_cancelled)
        return advance();
    // A save costs about the same for one item as for hundreds: they go in batches, and always
    // before an error, a cancel or the end is reported.
    const bool saveNow = done || m_collector->failed() || m_unsaved >= kSaveBatch;
    if (saveNow && !saveBatch()) {
        fail(m_saveError);
        return;
    }
    if (m_collector->failed()) {
        fail(QStringLiteral("XML Parsing error: %1").arg(m_collector->errorMessage()));
        return;
    }
    if (!done) {
        QTimer::singleShot(0, this, &CBXMLImport::step);
        return;
    }
    importDone();
}

void CBXMLImport::readAheadStep()
{
    ParsedItemQueue::Batch items;
    // Waited for outside the read transaction, which would hold the store's journal meanwhile.
    const bool more = m_parsed->next(items);
    if (m_cancelled)
        return advance();
    {
        const model::Context::ReadScope reading(m_context);
        for (XmlParseResult& item : items) {
            if (!loadItem(item))
                break;
        }
    }
    // The documents go on this thread, with the names of their batch.
    items.clear();
    if (m_cancelled)
        return advance();
    const QString error = more ? QString() : m_parsed->error();
    const bool saveNow = !more || m_unsaved >= kSaveBatch;
    if (saveNow && !saveBatch()) {
        fail(m_saveError);
        return;
    }
    if (!error.isEmpty()) {
        fail(QStringLiteral("XML Parsing error: %1").arg(error));
        return;
    }
    if (more) {
        QTimer::singleShot(0, this, &CBXMLImport::step);
        return;
    }
    importDone();
}

void CBXMLImport::importDone()
{
    if (!confirmCommitted()) {
        fail(m_saveError);
        return;
    }
    XMLImportOutcome outcome{XMLImportOutcome::Kind::Imported, m_imported, m_unreadable, {}};
    if (m_unreadable > 0)
        outcome.message = QStringLiteral("%1 of the %2 %3 in the file could not be read and "
                                         "were left out.")
                              .arg(m_unreadable)
                              .arg(m_processed)
                              .arg(pluralLower(m_registry));
    finish(outcome);
}

void CBXMLImport::startImporting(quint64 count)
{
    m_total = count;
    QString problem;
    if (!openFile(&problem)) {
        fail(problem);
        return;
    }
    // Each item is read inside the document a stand-alone item file has around it.
    const QByteArray tag = m_registry.baseXMLTag().toUtf8();
    QList<QByteArray> around{tag + "info", tag + "list"};
    auto coverPaths = [folder = m_coverFolder](const QString& text) {
        return coverInFolder(text, folder);
    };
    if (m_readAheadWanted) {
        m_parsed->reset();
        m_readAhead =
            std::make_unique<XMLReadAhead>(m_file, m_chunkBytes, *m_parsed, m_registry.baseXMLTag(),
                                           std::move(around), std::move(coverPaths));
    } else {
        m_collector = std::make_unique<XMLItemCollector>(
            m_registry.baseXMLTag(), std::move(around),
            [this](const XmlParseResult& item) { return loadItem(item); }, std::move(coverPaths));
    }
    m_pass = Pass::Importing;
    rememberMatches();
    useImportEnvironment();
    startCheckpointing();
    QTimer::singleShot(0, this, &CBXMLImport::step);
}

bool CBXMLImport::loadItem(const XmlParseResult& item)
{
    if (m_cancelled)
        return false;
    ++m_processed;
    model::CBItem* object =
        model::CBItem::newObjectWithEntityName(m_registry.collectibleEntityName(), m_context);
    auto* comic = dynamic_cast<model::CBComic*>(object);
    // Every item is saved with its batch, which builds its search text: not built twice.
    const model::ComicReplyReader reader(m_registry, model::ItemXmlLoader::SearchTextBuild::AtSave);
    const bool loaded = comic && item.ok() &&
                        reader.loadFromDocument(*comic, *item.document, kFileImportQueryType, true);
    if (!loaded) {
        // An item the loader could not use is left out rather than saved as an empty comic.
        if (object)
            m_context.deleteObject(*object);
        ++m_unreadable;
    } else {
        // The covers were read while loading, from the chosen folder only (coverInFolder).
        comic->autoSetUniqueID();
        ++m_unsaved;
    }
    emit progress(m_total ? 100.0 * m_processed / double(m_total) : 0,
                  QStringLiteral("Importing: %1 / %2").arg(m_processed).arg(m_total), false);
    return true;
}

bool CBXMLImport::saveBatch()
{
    // After a failed commit nothing more is written: the context no longer matches the store.
    return confirmCommitted() && writeBatch();
}

bool CBXMLImport::writeBatch()
{
    if (!m_context.hasChanges()) {
        m_imported += m_unsaved;
        m_unsaved = 0;
        return true;
    }
    model::SaveError error;
    if (!m_context.saveBehind(&error)) {
        noteSaveError(error);
        m_context.rollback();
        m_unsaved = 0;
        return false;
    }
    m_committing += m_unsaved;
    m_unsaved = 0;
    m_awaitingCommit = true;
    return true;
}

bool CBXMLImport::confirmCommitted()
{
    model::SaveError error;
    const bool committed = m_context.confirmSaved(&error);
    if (committed) {
        m_imported += m_committing;
        if (m_checkpointer && m_committing > 0)
            m_checkpointer->wake();
    } else {
        noteSaveError(error);
    }
    m_committing = 0;
    // The notices of the items go out once they are in the store, where the main thread reads.
    if (std::exchange(m_awaitingCommit, false) && m_environment)
        m_environment->nextBatch();
    return committed;
}

void CBXMLImport::noteSaveError(const model::SaveError& error)
{
    CV_DEBUG(QStringLiteral("Save error: %1").arg(error.message));
    m_saveError = QStringLiteral("The imported %1 could not be saved: %2")
                      .arg(pluralLower(m_registry), error.message);
}

QString CBXMLImport::importedCount() const
{
    return QStringLiteral("\n\n%1 %2 were imported.").arg(m_imported).arg(pluralLower(m_registry));
}

void CBXMLImport::fail(const QString& message)
{
    QString text = message;
    if (m_pass == Pass::Importing) {
        // Whatever was loaded is saved, and the last commit confirmed, before the count is told.
        const bool fromSave = message == m_saveError;
        const bool saved = (fromSave || saveBatch()) && confirmCommitted();
        // A failed save's own message is said once.
        if (!saved && !fromSave)
            text += u'\n' + m_saveError;
        text += importedCount();
    }
    finish({XMLImportOutcome::Kind::Failed, m_imported, m_unreadable, text});
}

void CBXMLImport::finish(XMLImportOutcome outcome)
{
    stopReadingAhead();
    stopCheckpointing();
    m_pass = Pass::Idle;
    forgetMatches();
    restoreEnvironment();
    m_counter.reset();
    m_collector.reset();
    m_file.close();
    emit finished(outcome);
}

} // namespace cv::exchange

#include "moc_CBXMLImport.cpp"
