#pragma once

#include <QString>
#include <stdexcept>

// A failure at the module's boundary; what() is the UTF-8 of the Spanish message.
class ModuleError : public std::runtime_error {
public:
    explicit ModuleError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A text that is not the number it should hold.
class ConvertError : public ModuleError {
public:
    using ModuleError::ModuleError;
};
