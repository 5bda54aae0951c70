#include "folders/widgets/WebEngineModule.h"
#include "folders/widgets/DetailsView.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// A module that is missing, damaged or not ours gives no view and says why: the window then
// shows the details in the text browser instead of failing to open.
TEST(WebEngineModule, AModuleThatCannotServeGivesNoViewAndAReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notALibrary = folder.filePath(u"comic-vardex-webengine.so"_s);
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a shared object\n");
    text.close();
    // A real library that lacks the module's entry point.
    const QString otherLibrary =
        QLibraryInfo::path(QLibraryInfo::LibrariesPath) + u"/libQt6Core.so.6"_s;
    ASSERT_TRUE(QFile::exists(otherLibrary)) << otherLibrary.toStdString();

    for (const QString& path : {folder.filePath(u"missing.so"_s), notALibrary, otherLibrary}) {
        SCOPED_TRACE(path.toStdString());
        QString problem;
        EXPECT_EQ(WebEngineModule::makeView(path, &problem), nullptr);
        EXPECT_FALSE(problem.isEmpty());
    }
}

} // namespace
