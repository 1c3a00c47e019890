#pragma once

#include <QString>
#include <stdexcept>

// A value refused by a rule of the data module; what() is the UTF-8 of the Spanish message.
class DataRuleError : public std::runtime_error {
public:
    explicit DataRuleError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
