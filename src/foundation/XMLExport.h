#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace cv::XMLExport
{

// Writers of simple XML elements. Every text value is escaped (escapedXMLString); element and
// attribute names come from code and are written as given.

// "<name>text</name>", or "<name/>" for an empty text.
QString toXML(const QString& text, const QString& name);

// A number in its plain text form: integral values without a decimal point.
QString toXML(int number, const QString& name);
QString toXML(qint64 number, const QString& name);
QString toXML(double number, const QString& name);

// "Yes" for a non-zero number, else "No".
QString toXMLYesNo(double number, const QString& name);
// "<name boolvalue="1">Yes</name>" or "<name boolvalue="0">No</name>".
QString toXMLYesNoWithBool(double number, const QString& name);

// "<name/>" for 0, else the amount as money in the user's current locale.
QString toXMLCurrency(double number, const QString& name);
// "<name/>" for 0, else the value with two decimals and a full stop.
QString toXMLDecimal(double number, const QString& name);

// Attribute name and value pairs, written in the given order so that output is reproducible.
using XMLAttributes = QList<std::pair<QString, QString>>;

// "<name>" or "<name a="1" b="2">" with every value escaped.
QString xmlStartTag(const QString& name, const XMLAttributes& attributes = {});
QString xmlEndTag(const QString& name);

} // namespace cv::XMLExport
