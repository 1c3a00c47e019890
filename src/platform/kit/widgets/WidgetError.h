#pragma once

#include <QString>
#include <stdexcept>

namespace kit {

// A widget used against its setup (missing field list, item without code...).
class EWidgetError : public std::runtime_error {
public:
    explicit EWidgetError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace kit
