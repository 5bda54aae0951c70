/*
 * Plays both the document and its main window for the commands under test. Getters return members
 * that a test fills in, while calls that would change the window only count or store what they
 * were given. Underneath, the data is real: attach() builds a context on the open store and points
 * the environment at the fixture's members, detach() takes that down, and reopen() runs both
 * around a fresh read of the package. Objects belong to the context they came from, so a test
 * fetches them again after reopen().
 */
#pragma once

// An open database on a real package for the item commands: the store, the main context with a
// recording undo sink, the package's preferences and settings, and a window whose selection the
// test sets.

#include "document/DatabasePackage.h"
#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/MainWindowPort.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "support/model/FakeModelEnvironment.h"

#include <QTemporaryDir>

#include <memory>

namespace cv::document
{
class UserDefaults;
}

namespace cv::test
{

// Settings of the model come from the open database first, then the user's settings.
class PackageEnvironment : public model::test::FakeModelEnvironment
{
public:
    // Both are borrowed from the fixture and null until attach() sets them. userDefault() allows
    // for null preferences, but setPreference() needs them.
    document::DocumentPreferences* preferences = nullptr;
    document::UserDefaults* userDefaults = nullptr;

    QVariant userDefault(const QString& key) const override;
    void setPreference(const QString& key, const QVariant& value) override
    {
        preferences->setValue(key, value);
    }
};

// The recording sink driven as the document drives its undo stack.
class SinkUndo : public document::DocumentUndo
{
public:
    explicit SinkUndo(model::test::RecordingUndoSink& sink)
        : m_sink(sink)
    {
    }
    void setRegistrationEnabled(bool enabled) override { m_sink.enabled = enabled; }
    void beginGroup() override { m_sink.beginGroup(); }
    void endGroup() override { m_sink.endGroup(); }
    void undoLastGroup() override
    {
        // Registration is off while the group is undone, so that the reversing changes are not
        // registered as new actions; afterwards the former state returns, on or off.
        const bool was = m_sink.enabled;
        m_sink.enabled = false;
        m_sink.undoLast();
        m_sink.enabled = was;
    }
    void removeAllActions() override { m_sink.clear(); }

private:
    // Borrowed from the fixture's environment, which is declared earlier and so outlives this
    // object.
    model::test::RecordingUndoSink& m_sink;
};

class CommandFixture : public document::DocumentPort, public document::MainWindowPort
{
public:
    CommandFixture();
    ~CommandFixture() override;

    // Closes and opens the package again, as quitting and starting would.
    void reopen()
    {
        // Nothing is saved here: a test calls saveDocument() first for whatever it wants to find
        // again. The old store is released before the package is read.
        detach();
        m_preferences.drop();
        document::DatabasePackage package(m_packagePath);
        document::PackageError error;
        m_store = package.read(m_mapping.schema(), m_preferences, {}, &error);
        attach();
    }

    model::CBComic* addComic(const QString& title, const QString& tavId = {})
    {
        auto* comic = dynamic_cast<model::CBComic*>(m_context->insertNewObject(u"Comic"));
        comic->autoSetUniqueID();
        comic->setTitle(title);
        // The default argument is a null string and leaves TAVID alone; an empty string that is
        // not null is still set.
        if (!tavId.isNull())
            comic->setTAVID(tavId);
        return comic;
    }
    // The link is set from the section's side, and the comic, which must not be null, is marked
    // IsTPB, which addComic() does not do.
    model::Object* addSection(model::CBComic* comic, const QString& tavId, int rank)
    {
        model::Object* section = m_context->insertNewObject(u"ComicStory");
        section->setValueForKey(u"TAVID", model::Value(tavId));
        section->setValueForKey(u"Rank", model::Value(qint64(rank)));
        section->setValueForKey(u"Comic", model::Value(static_cast<model::Reflectable*>(comic)));
        comic->setValueForKey(u"IsTPB", model::Value(true));
        return section;
    }
    void select(std::vector<model::Object*> objects) { selection = std::move(objects); }
    // A vector of T* does not convert to a vector of Object*, even where T derives from Object, so
    // the pointers are converted one by one.
    template <class T>
    void selectItems(const std::vector<T*>& items)
    {
        selection.assign(items.begin(), items.end());
    }

    // --- DocumentPort -----------------------------------------------------------------------
    model::Context& context() override { return *m_context; }
    document::DocumentPreferences& preferences() override { return m_preferences; }
    document::UserDefaults& defaults() override { return *m_userDefaults; }
    document::DocumentUndo& undo() override { return m_undo; }
    model::NotificationCenter& notifications() override { return environment.notifications; }
    QString packagePath() const override { return m_packagePath; }
    // The context goes into the store first, then the preferences into the package. If the first
    // step fails, the second is not tried. The counter includes failed saves.
    bool saveDocument(document::PackageError* error) override
    {
        ++saves;
        // Callers may pass null; the local object then takes the message, so both steps can report
        // without a check.
        document::PackageError ignored;
        if (!error)
            error = &ignored;
        QString storeError;
        if (!m_context->save(&storeError)) {
            error->message = storeError;
            return false;
        }
        return document::DatabasePackage(m_packagePath).save(m_preferences, error);
    }
    // Fetches the Comic entity only and sorts by unique ID, so the result does not depend on the
    // fetch order. Each object must be a CBCollectible, as the sort reads through every pointer.
    std::vector<model::CBCollectible*> allItems() override
    {
        std::vector<model::CBCollectible*> items;
        for (model::Object* object : m_context->fetch({QStringLiteral("Comic")}).objects)
            items.push_back(dynamic_cast<model::CBCollectible*>(object));
        std::sort(items.begin(), items.end(),
                  [](const auto* a, const auto* b) { return a->uniqueID() < b->uniqueID(); });
        return items;
    }
    void appendToSelect(model::CBCollectible* item) override { toSelect.push_back(item); }

    // --- MainWindowPort ---------------------------------------------------------------------
    std::vector<model::Object*> selectedObjects() const override { return selection; }
    std::vector<model::CBCollectible*> listedItems() const override { return listed; }
    model::CBCollectible* currentSelectedCollectible() const override { return current; }
    void reloadOutlineView() override { ++reloads; }
    void refreshDetails() override { ++detailRefreshes; }
    void selectFirstRow() override { ++firstRowSelections; }
    void selectAfterRemoval(int removedCount) override { lastRemovedCount = removedCount; }

    PackageEnvironment environment;
    std::vector<model::Object*> selection;
    std::vector<model::CBCollectible*> listed;
    model::CBCollectible* current = nullptr;
    std::vector<model::CBCollectible*> toSelect;
    int saves = 0;
    int reloads = 0;
    int detailRefreshes = 0;
    int firstRowSelections = 0;
    // -1 means that no removal was reported, which keeps 0 apart as a real count.
    int lastRemovedCount = -1;

private:
    // Needs m_store, which is dereferenced here, so create() or read() has to come first.
    void attach()
    {
        environment.preferences = &m_preferences;
        environment.userDefaults = m_userDefaults.get();
        environment.images = document::DatabasePackage(m_packagePath).imagesPath();
        m_context = std::make_unique<model::Context>(*m_store, m_mapping,
                                                     model::Context::Role::Main, &environment.undo);
        m_context->setEnvironment(&environment);
    }
    // The order matters: selected pointers and undo actions can refer to the context's objects and
    // go before it, and the context was built on a reference to the store, so the store goes last.
    void detach()
    {
        selection.clear();
        current = nullptr;
        toSelect.clear();
        environment.undo.clear();
        m_context.reset();
        m_store.reset();
    }

    // Members are destroyed in reverse order, so the folder is removed after the store and context
    // declared below it.
    QTemporaryDir m_dir;
    QString m_packagePath;
    model::SchemaMapping m_mapping;
    document::DocumentPreferences m_preferences;
    // Behind a pointer so that the tests that never read the settings do not depend on their
    // header.
    std::unique_ptr<document::UserDefaults> m_userDefaults;
    SinkUndo m_undo;
    std::unique_ptr<model::Store> m_store;
    std::unique_ptr<model::Context> m_context;
};

} // namespace cv::test
