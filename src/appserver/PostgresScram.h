#pragma once

#include <QString>

namespace appserver {

// The SCRAM-SHA-256 verifier PostgreSQL stores for a role's password. Handing the server
// the verifier instead of the password keeps the password out of its statement log.
QString postgresScramVerifier(const QString& password, int iterations = 4096);

}  // namespace appserver
