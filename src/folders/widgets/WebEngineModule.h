#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace cv
{

class DetailsView;

// The web engine's details view is built as a module of its own and loaded when a window first
// asks for it. Linked into the program, the engine and the libraries it pulls in would be mapped
// and relocated before main() on every start (tens of milliseconds), also in runs that show the
// details in the text browser.
class WebEngineModule
{
public:
    // The function the module exports, and its type.
    static constexpr const char* kEntryPoint = "cv_make_web_engine_details_view";
    using MakeView = DetailsView* (*)();

    // Where the module is looked for: beside an installed program, then in the build tree the
    // program was built in. Empty in a build without the web engine.
    static QStringList candidatePaths();

    // A new web engine view from the first module found; none, with the reason in `problem`,
    // when no module is there or it cannot be loaded.
    static std::unique_ptr<DetailsView> makeView(QString* problem = nullptr);
    // The same from the module at `path`.
    static std::unique_ptr<DetailsView> makeView(const QString& path, QString* problem);
};

} // namespace cv
