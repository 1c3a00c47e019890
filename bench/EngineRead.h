#pragma once

#include <QString>
#include <QVariant>

class BenchDatabase;

// What a read of the worker records costs without the platform: the engine's own client
// library, every value fetched as text (the bytes an application must at least look at).
struct EngineReadResult {
    int rows = 0;
    qint64 textBytes = 0;  // of the non-null values, as the engine hands them out
};

// The worker records of the company, in the order the provider reads them.
EngineReadResult readWithEngine(const BenchDatabase& db, const QString& sql, int company);
