#include "exchange/CBTxtImport.h"

#include "exchange/DelimitedText.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QFile>

namespace cv::exchange
{

namespace
{

qint64 leadingInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    return trimmed.left(end).toLongLong();
}

} // namespace

CBTxtImport::CBTxtImport(model::Context& context, const CBApplicationDelegate& registry)
    : m_context(context)
    , m_registry(registry)
{
}

QStringList CBTxtImport::getColumns()
{
    return {QStringLiteral("Series"), QStringLiteral("Issue No."), QStringLiteral("Issue Ext"),
            QStringLiteral("Publisher")};
}

QString CBTxtImport::dataFormatString(int delimiter, int qualifier)
{
    const QString q = DelimitedText::qualifierString(qualifier);
    QStringList names;
    for (const QString& column : getColumns())
        names << q + column + q;
    return names.join(DelimitedText::delimiterString(delimiter));
}

QList<QStringList> CBTxtImport::previewRecords(const QString& path, int delimiter, int qualifier)
{
    QList<QStringList> records;
    QFile file(path);
    if (!DelimitedText::checkFile(path).isEmpty() || !file.open(QIODevice::ReadOnly))
        return records;
    DelimitedText::RecordReader reader(file, DelimitedText::delimiterString(delimiter),
                                       DelimitedText::qualifierString(qualifier));
    while (records.size() < kPreviewLines) {
        std::optional<QStringList> record = reader.next();
        if (!record)
            break;
        records.append(*record);
    }
    return records;
}

void CBTxtImport::setValues(const QStringList& fields, model::CBComic& comic,
                            std::vector<model::Object*>* made) const
{
    const auto field = [&fields](int index) {
        return index < fields.size() ? fields[index] : QString();
    };
    const auto pickList = [this, made](const QString& entity, const QString& name) {
        bool added = false;
        model::CBItem* item = model::CBItem::objectWithEntityNameAndProperty(
            entity, QStringLiteral("DisplayName"), model::Value(name), m_context, &added);
        if (added && item && made)
            made->push_back(item);
        return item;
    };
    if (const QString series = field(0); !series.isEmpty())
        comic.setValueForKey(u"Series", model::Value(static_cast<model::Reflectable*>(
                                            pickList(QStringLiteral("Series"), series))));
    if (const QString number = field(1); !number.isEmpty())
        comic.setValueForKey(u"IssueNumber", model::Value(leadingInteger(number)));
    if (const QString extension = field(2); !extension.isEmpty())
        comic.setValueForKey(u"IssueExtension", model::Value(extension));
    if (const QString publisher = field(3); !publisher.isEmpty())
        comic.setValueForKey(u"Publisher", model::Value(static_cast<model::Reflectable*>(
                                               pickList(QStringLiteral("Publisher"), publisher))));
}

QString CBTxtImport::getProgressString(const model::CBComic& comic)
{
    const model::CBSeries* series = comic.Series();
    return QStringLiteral("%1 %2").arg(series ? series->valueForKey(u"DisplayName").toString()
                                              : QString(),
                                       comic.valueForKey(u"IssueNumber").toString());
}

TxtImportOutcome CBTxtImport::importFile(const QString& path, int delimiter, int qualifier,
                                         const Progress& progress, const Stopped& stopped)
{
    if (const QString problem = DelimitedText::checkFile(path); !problem.isEmpty())
        return {false, 0, problem};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, 0, file.errorString()};
    DelimitedText::RecordReader reader(file, DelimitedText::delimiterString(delimiter),
                                       DelimitedText::qualifierString(qualifier));
    TxtImportOutcome outcome;
    // The context is the document's: a failure takes back what the import made, not the user's
    // own unsaved edits.
    std::vector<model::Object*> made;
    const bool hadUnsavedEdits = m_context.hasChanges();
    while (std::optional<QStringList> fields = reader.next()) {
        auto* comic = dynamic_cast<model::CBComic*>(
            model::CBItem::newObjectWithEntityName(m_registry.collectibleEntityName(), m_context));
        if (!comic)
            break;
        made.push_back(comic);
        comic->autoSetIncrementedIndex();
        comic->autoSetUniqueID();
        comic->setFieldDefaults(m_registry);
        setValues(*fields, *comic, &made);
        comic->loadTransients();
        comic->updateSearchField();
        if (progress && outcome.created % kProgressEvery == 0)
            progress(QStringLiteral("Importing: %1").arg(getProgressString(*comic)));
        ++outcome.created;
        if (stopped && stopped()) {
            discard(made, hadUnsavedEdits);
            return {true, 0, {}, true};
        }
    }
    if (!reader.error().isEmpty()) {
        discard(made, hadUnsavedEdits);
        return {false, 0, reader.error()};
    }
    QString error;
    if (m_context.hasChanges() && !m_context.save(&error)) {
        discard(made, hadUnsavedEdits);
        return {false, 0, QStringLiteral("The imported comics could not be saved: %1").arg(error)};
    }
    return outcome;
}

void CBTxtImport::discard(const std::vector<model::Object*>& made, bool hadUnsavedEdits)
{
    // With nothing of the user's unsaved, a rollback restores the context exactly, including
    // the links the import added to existing series and publishers.
    if (!hadUnsavedEdits) {
        m_context.rollback();
        return;
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if ((*it)->isInserted() && !(*it)->isDeleted())
            m_context.deleteObject(**it);
    }
}

} // namespace cv::exchange
