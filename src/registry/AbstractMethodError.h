#pragma once

#include <QString>

#include <stdexcept>

namespace cv
{

// Raised by a generic base class for an operation that only a product subclass can answer. It
// marks a programming error: a product that forgot to supply one of its hooks.
class AbstractMethodError : public std::logic_error
{
public:
    // `operation` is the operation's full name, "Class::operation".
    explicit AbstractMethodError(const QString& operation);

    static QString name() { return QStringLiteral("AbstractMethod"); }
    QString reason() const { return QString::fromUtf8(what()); }
};

} // namespace cv
