#pragma once

#include <QByteArrayList>

class QObject;
struct QMetaObject;

// Connects every signal that interface declares on client to the same signal on server
// (signal to signal, automatic connection type, in declaration order), except those named in
// notRelayed. Emitting a shorter form of a signal with default arguments emits the full one,
// so only full signatures are connected. Returns the number of signals connected.
int relaySignals(QObject* client, QObject* server, const QMetaObject& interface, const QByteArrayList& notRelayed);
