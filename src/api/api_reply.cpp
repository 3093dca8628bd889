/*
 * Wraps a long poll's answer in a two-field JSON object and hands it to its connection; the
 * guarded pointer becomes null once the connection is destroyed, so late calls do nothing.
 */
#include "api/api_reply.h"

#include "api/api_connection.h"
#include "core/json.h"

APIReply::APIReply(QPointer<APIConnection> connection, quint64 pollId, QString statusWord, QString key)
    : connection_(std::move(connection)), pollId_(pollId), statusWord_(std::move(statusWord)), key_(std::move(key)) {
}

void APIReply::operator()(const QString& text) const {
    if (!connection_)
        return;
    const nlohmann::json body = {{"status", statusWord_}, {key_.toStdString(), text}};
    connection_->respond("200 OK", dumpCompact(body));
}
