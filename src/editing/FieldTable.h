#pragma once

#include "editing/FieldRules.h"

#include <QList>
#include <QString>

// The fixed fields of the comic edit window as data: which model key each control edits, how it
// is loaded and saved, and where the window shows it. The window is built from this table and
// its round trip is checked against it.
namespace cv::FieldTable
{

enum class Tab : std::uint8_t { Main, Details, Personal, Notes };

struct Entry {
    FieldRow row;
    QString label;
    Tab tab = Tab::Main;
    // The field-name row ("101" the series) whose label the control shows; empty for none.
    QString fieldID = {};
};

// Every fixed field of a comic except the title (which the base window owns), in the order in
// which single edit writes them.
const QList<Entry>& comic();

// The row of `key`; nullptr when the table has none.
const Entry* find(const QString& key);

} // namespace cv::FieldTable
