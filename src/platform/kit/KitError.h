#pragma once

#include <QString>
#include <stdexcept>

namespace kit {

// Failure of the dataset layer; what() is the UTF-8 of the Spanish message.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A text that does not convert to the field's type.
class EConvertError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A value outside the field's range.
class ERangeError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Rows the server refused while applying the change log; they stay pending with their error.
class EReconcileError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

}  // namespace kit
