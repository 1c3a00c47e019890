#pragma once

#include <QString>
#include <stdexcept>

namespace framework {

// Failure of the framework; what() is the UTF-8 of the Spanish message.
class FrameworkError : public std::runtime_error {
public:
    explicit FrameworkError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A menu asked for an entry it does not hold.
class EMenuError : public FrameworkError {
public:
    using FrameworkError::FrameworkError;
};

// Stops what a handler started without telling the user: the error display lets it pass.
class EAbort : public FrameworkError {
public:
    EAbort() : FrameworkError(QStringLiteral("Operación cancelada")) {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace framework
