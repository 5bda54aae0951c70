#pragma once

#include <QString>

namespace cv
{

// The product's names, from which file and folder names are formed. The application delegate
// answers them to the generic layers; they live here because the foundation's own services (the
// debug log and the support folder) need them before any delegate exists.
struct ProductNames {
    // Short name; lower-cased it names the field-names file.
    static QString applicationName() { return QStringLiteral("Comic"); }
    // Long name; names the debug-log file and the application-support folder.
    static QString applicationLongName() { return QStringLiteral("Comic Vardex"); }
    static QString applicationSupportFolderName() { return applicationLongName(); }
};

} // namespace cv
