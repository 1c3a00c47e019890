#pragma once

#include <QString>
#include <stdexcept>

// A failure of the host itself (module not found, bad option), with its Spanish message.
class HostError : public std::runtime_error {
public:
    explicit HostError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
