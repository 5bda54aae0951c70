// Prints the item list's figures over a generated store of 100,000 comics, one figure a line as
// "name: value unit". Times are the median of five warm runs, offscreen.
//
// list_first_screen: a folder is chosen in the folder panel until the list's first screen is
// painted: the folder's items handed to the list, sorted by the stored header sort (titles),
// and the visible rows computed and drawn.
// header_sort: a click on the "Series" header until the first screen is painted again.
// alphabet_no_field, alphabet_all, alphabet_letter: the folder tree rebuilt and the first screen
// painted, with no first-letter field, then with "All" and with "S" chosen in the alphabet bar
// over the titles' first letters.

#include "ComicGenerator.h"

#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "folders/PreferenceStore.h"
#include "mainwindow/folders/DocumentFolderEnvironment.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ListKeys.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/NotificationCenter.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "registry/CBComicApplicationDelegate.h"

#include "MedianTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace cv;
using namespace cv::mainwindow;

namespace
{

constexpr int Runs = 5;

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

class MapStore final : public PreferenceStore
{
public:
    QVariant applicationPreferenceForKey(const QString& key) const override
    {
        return values.value(key);
    }
    void setApplicationPreference(const QVariant& value, const QString& key) override
    {
        if (value.isValid())
            values.insert(key, value);
        else
            values.remove(key);
    }
    QHash<QString, QVariant> values;
};

// The comics read their settings (the alphabet bar's field) from the user defaults.
class DefaultsEnvironment final : public model::ModelEnvironment
{
public:
    DefaultsEnvironment(const document::UserDefaults& defaults,
                        model::NotificationCenter& notifications)
        : m_defaults(defaults)
        , m_notifications(notifications)
    {
    }
    QString imageFolder() const override { return {}; }
    model::UndoSink* undoSink() const override { return nullptr; }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::uint32_t random(std::uint32_t bound) override { return bound / 2; }
    QLocale locale() const override { return QLocale(); }
    QVariant userDefault(const QString& key) const override { return m_defaults.value(key); }
    void setPreference(const QString&, const QVariant&) override {}
    model::NotificationCenter& notificationCenter() const override { return m_notifications; }

private:
    const document::UserDefaults& m_defaults;
    model::NotificationCenter& m_notifications;
};

double medianMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    return cv::bench::medianMs(Runs, prepare, work);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const model::SchemaMapping& mapping = document::documentSchemaMapping();
    const QString path = dir.filePath(QStringLiteral("Comic_data"));
    {
        auto store =
            model::Store::open(path, mapping.schema(), model::Store::OpenMode::CreateIfMissing);
        model::Context context(*store, mapping, model::Context::Role::Main);
        cv::bench::generateComics(context, count);
    }
    auto store = model::Store::open(path, mapping.schema(), model::Store::OpenMode::Existing);
    model::Context context(*store, mapping, model::Context::Role::Main);

    CBComicApplicationDelegate registry;
    registry.init();
    document::UserDefaults defaults{QString()};
    document::DocumentPreferences documentPreferences;
    documentPreferences.addMissing({});
    document::PreferenceStores preferences{defaults, documentPreferences};
    MapStore sets;
    // The list opens sorted by title, as after a click on the title header.
    sets.values.insert(QString::fromLatin1(ListKeys::kListTableSort), QStringLiteral("Title"));
    sets.values.insert(QString::fromLatin1(ListKeys::kListTableSortAsc), true);
    model::NotificationCenter notifications;
    QStringList structure{QStringLiteral("Publisher")};
    // The document window's own lists: the folder choice runs the whole way a user's click does,
    // selection kept, status line and path bar updated.
    DocumentLists lists({context, preferences, sets, registry, defaults, notifications,
                         QStringLiteral("Comic_data"), [&structure] { return structure; }});
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(lists.folderPanel());
    layout->addWidget(lists.listPane(), 1);
    window.resize(1300, 700);
    window.show();
    lists.start(false);
    QApplication::processEvents();
    FolderPanelController& folders = lists.folders();
    FolderPanelView& panel = *lists.folderPanel();
    ItemListController& list = lists.list();
    ItemListView& view = *lists.listView();
    print("comics", double(folders.root()->folderCount()), "comics");

    FolderTreeModel& tree = folders.model();
    const QModelIndex root = tree.index(0, 0);
    const QModelIndex publisher = tree.index(0, 0, root);
    const auto paint = [&] {
        view.viewport()->repaint();
        QApplication::processEvents();
    };
    print("list_first_screen",
          medianMs(
              [&] {
                  panel.selectFolder(publisher);
                  paint();
              },
              [&] {
                  panel.selectFolder(root);
                  paint();
              }),
          "ms");
    print("list_rows", double(list.model().rowCount()), "rows");
    print("rows_computed", double(list.model().computedRowCount()), "rows");
    print("list_first_screen_publisher",
          medianMs(
              [&] {
                  panel.selectFolder(root);
                  paint();
              },
              [&] {
                  panel.selectFolder(publisher);
                  paint();
              }),
          "ms");

    panel.selectFolder(root);
    paint();
    const int series = list.model().columnOfKey(QStringLiteral("Series"));
    print("header_sort",
          medianMs([] {},
                   [&] {
                       list.headerClicked(series, {});
                       paint();
                   }),
          "ms");

    DefaultsEnvironment environment(defaults, notifications);
    context.setEnvironment(&environment);
    const auto reloadWith = [&](int letter) {
        lists.folderEnvironment().setAlphabetSelection(letter);
        lists.reloadOutlineView();
        QApplication::processEvents();
        paint();
    };
    print("alphabet_no_field", medianMs([] {}, [&] { reloadWith(0); }), "ms");
    defaults.setValue(QStringLiteral("kPreferencesFirstLetterField"), QStringLiteral("Title"));
    print("alphabet_all", medianMs([] {}, [&] { reloadWith(0); }), "ms");
    print("alphabet_letter", medianMs([] {}, [&] { reloadWith('S'); }), "ms");
    print("alphabet_letter_rows", double(list.model().rowCount()), "rows");
    context.setEnvironment(nullptr);
    return 0;
}
