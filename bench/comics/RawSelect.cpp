/*
 * Times a plain read of the collection's rows as a baseline for the real load. The entity list is
 * shared with the benchmark's own load, so both cover the same entities, and the mapping supplies
 * the tables and columns to select.
 */
#include "RawSelect.h"

#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"

#include <QElapsedTimer>

#include <sqlite3.h>

using namespace cv::model;

namespace cv::bench
{

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const QStringList& loadedEntities()
{
    static const QStringList entities{
        QStringLiteral("Comic"),        QStringLiteral("Series"),
        QStringLiteral("Publisher"),    QStringLiteral("Genre"),
        QStringLiteral("Format"),       QStringLiteral("Condition"),
        QStringLiteral("Language"),     QStringLiteral("Store"),
        QStringLiteral("StoryArc"),     QStringLiteral("Imprint"),
        QStringLiteral("CreditPerson"), QStringLiteral("CharacterPerson")};
    return entities;
}

double rawSelectSeconds(const Store& store, const SchemaMapping& mapping)
{
    // Opened before the clock starts, so connecting isn't counted.
    auto db = store.openConnection();
    QElapsedTimer timer;
    timer.start();
    qint64 touched = 0;
    for (const QString& entity : loadedEntities()) {
        for (const EntityMapping* m : mapping.concrete(entity)) {
            QString sql = QStringLiteral("SELECT %1 FROM \"%2\"").arg(m->selectList, m->table);
            // Such a table also holds rows of other entities, which must not be read here.
            if (m->sharedTable)
                sql += QStringLiteral(" WHERE entity = ?");
            SqliteStatement select(*db, sql);
            if (m->sharedTable)
                select.bind(1, m->entity);
            while (select.step()) {
                for (int c = 0; c < select.columnCount(); ++c) {
                    // NULL matches no case and adds nothing.
                    switch (select.columnType(c)) {
                    case SQLITE_INTEGER:
                        touched += select.int64(c) & 1;
                        break;
                    case SQLITE_FLOAT:
                        touched += select.real(c) > 0 ? 1 : 0;
                        break;
                    case SQLITE_TEXT:
                        touched += select.text(c).size();
                        break;
                    case SQLITE_BLOB:
                        touched += select.blob(c).size();
                        break;
                    }
                }
            }
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // No addend is negative, so this always gives the time; testing the sum makes the result
    // depend on the decoded values.
    return touched >= 0 ? seconds : 0;
}

} // namespace cv::bench
