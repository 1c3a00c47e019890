#pragma once

#include <QString>
#include <QTemporaryDir>

#include "tools/LargeDatabaseGenerator.h"

// A generated embedded database in a temporary folder, with a user of its own whose password
// is made up at run time and who sees only the generated company.
class BenchDatabase {
public:
    explicit BenchDatabase(const tools::GeneratorOptions& options);  // throws ServerError

    QString path() const { return m_dir.filePath(QStringLiteral("bench.sqlite")); }
    QString url() const;
    const QString& user() const { return m_user; }
    const QString& password() const { return m_password; }
    int company() const { return m_company; }
    double secondsToBuild() const { return m_seconds; }

private:
    QTemporaryDir m_dir;
    QString m_user;
    QString m_password;
    int m_company;
    double m_seconds = 0;
};
