#pragma once

#include "sim/companion/tool_behaviour.h"
#include "sim/companion/wire_format.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace sim {

// One simulated companion program on the IPC's listening side: accepts one peer at a time on
// 127.0.0.1 (a new connection replaces the old one), answers requests one after the other in
// arrival order through its behaviour, sends the behaviour's notifications as requests of its
// own, and writes every frame and event as one JSON line into the record file.
class companion_tool : public QObject {
    Q_OBJECT

public:
    struct options {
        QString endpoint;
        // -1: derived from the endpoint name; 0: any free port.
        int port = -1;
        QString port_file;
        QString record_file;
        // Every reply waits this long (and every image or task takes this long).
        int slow_ms = 0;
        // Commands received and recorded but never answered: "Command" or "Command:Name"
        // (the "Name" argument), "all" for every one.
        QStringList no_reply;
        // Commands on whose arrival the program aborts, in the same form.
        QStringList crash_on;
        // Commands answered with false and not carried out, in the same form (a tool that
        // declines, e.g. a full task queue).
        QStringList refuse;
        // Commands answered only `late_ms` after their turn comes, in the same form; the
        // requests behind them wait as well (a tool slow at one question, e.g. "IsBusy").
        QStringList late_on;
        int late_ms = 0;
        // "DoAction" "Quit" is answered, but the program stays.
        bool ignore_quit = false;
        // Commands answered once each with a frame no peer can read, in the same form; an
        // entry is used up by the first request it matches.
        QStringList bad_frame_on;
        // The kind of that frame: garbage, variant or oversized (see wire_format::bad_frame).
        QString bad_frame_kind = QStringLiteral("garbage");
        // Once this many images are saved, the connection is dropped and the endpoint closed
        // while the program goes on with its work (0: never): the reports of what it saves
        // meanwhile reach no one. The endpoint opens again once `reopen_when` exists, or, when
        // that is empty, once the program has nothing left to do.
        int drop_after_saved = 0;
        QString reopen_when;
        // Commands on whose arrival the connection is dropped before they are carried out or
        // answered, in the same form, or "Command#n" for the nth request of that form; an entry
        // is used up by the request it matches. The endpoint stays open: the peer may connect
        // again at once.
        QStringList drop_on;
        // The same, but the command is carried out first and its reply is not sent: the program
        // did what it was asked, and the reply is lost with the connection.
        QStringList drop_after;
    };

    companion_tool(const options& settings, std::unique_ptr<tool_behaviour> behaviour);
    ~companion_tool() override;

    // The port of an endpoint name: 1025 + (sum of its UTF-8 bytes as signed bytes, kept in 16
    // bits) modulo 64511.
    static quint16 port_for(const QString& endpoint);

    bool listen();
    quint16 port() const;
    bool has_peer() const { return peer != nullptr; }

    // Sends a request to the application.
    void send_request(const QString& command, const QVariantMap& arguments);
    void drop_peer();
    // Sends a frame of that kind at once (as an answer to no request); false for an unknown
    // kind or without a peer.
    bool send_bad_frame(const QString& kind);
    void force_busy(bool on) { forced_busy = on; }
    tool_behaviour& behaviour() { return *tool; }

    // One JSON line into the record file (appended, so an abort keeps what was written).
    void record(const QVariantMap& line) const;

signals:
    void message(const QString& text);
    void quit_requested();

private:
    struct pending_request {
        QString command;
        qint32 id;
        QVariantMap arguments;
        QByteArray payload;
        // Its late answer is on its way.
        bool held = false;
    };

    void accept();
    void read_peer();
    void answer_next();
    bool matches(
        const QStringList& patterns, const QString& command, const QVariantMap& arguments) const;
    void write_frame(const QByteArray& frame);
    // Whether the connection is to be dropped as this request arrives (--drop-on); uses up the
    // entry it matches.
    bool take_drop(const QString& command, const QVariantMap& arguments);
    // Uses up the first entry of `entries` that the request matches ("Command[:Name][#n]").
    bool take_entry(QStringList& entries, const QString& command, const QVariantMap& arguments);
    // After a report of a saved image: the drop of --drop-after-saved when it is due.
    void count_saved(const QString& command, const QVariantMap& arguments);

    options settings;
    std::unique_ptr<tool_behaviour> tool;
    QTcpServer* server;
    QTcpSocket* peer = nullptr;
    QByteArray buffer;
    QList<pending_request> requests;
    bool answering = false;
    qint32 next_id = 1;
    bool forced_busy = false;
    int saved = 0;
    // Requests seen so far of each --drop-on entry's form.
    QHash<QString, int> drop_counts;
};

} // namespace sim
