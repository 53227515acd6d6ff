#pragma once

#include <QString>
#include <QUrl>

class QSettings;

// How to reach a Prometheus server (or anything that speaks its HTTP query API).
struct PrometheusConnection
{
    QUrl url;          // http or https, without user or password in it
    QString user;      // with `password`: HTTP basic authentication
    QString password;  // held in memory only, never written anywhere
    QString tokenFile; // a file holding a bearer token, read when connecting
    QString caFile;    // PEM certificates trusted besides the system's

    bool operator==(const PrometheusConnection &) const = default;
};

// The address as a user types it. A user and password written into it
// ("https://anna:secret@prom:9090") move into the connection's fields and out of its address.
// Gives the reason (German) where it is no http or https address.
struct ParsedAddress
{
    PrometheusConnection connection;
    QString problem;
};
ParsedAddress ParsePrometheusAddress(const QString &text);

// The address as people see it: in a title, a message or a log, never with credentials.
QString DisplayAddress(const QUrl &url);

// The connection remembered for the next start: its address, user, token file and CA file. The
// password is never written; QSettings replaces its file whole, so a crash while saving leaves
// the last one.
PrometheusConnection LoadPrometheusConnection(const QSettings &settings);
void SavePrometheusConnection(QSettings &settings, const PrometheusConnection &connection);
