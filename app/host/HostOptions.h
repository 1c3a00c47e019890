#pragma once

#include <QString>
#include <QStringList>

// What the command line and the environment say; the password only ever comes from the
// environment variable named by passwordVariable.
struct HostOptions {
    QString databaseUrl;  // empty: the embedded demo database
    QString user;
    QString company;
    QString filterParameters;
    QString passwordVariable = QStringLiteral("DIZ_PASSWORD");
    QString modulePath;

    static HostOptions parse(const QStringList& arguments);  // throws HostError
};
