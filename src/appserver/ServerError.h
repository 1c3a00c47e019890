#pragma once

#include <QString>
#include <stdexcept>

namespace appserver {

// Every failure of the server carries its Spanish message for the user.
class ServerError : public std::runtime_error {
public:
    explicit ServerError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace appserver
