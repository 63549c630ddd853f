/*
 * Ties the working parameter table to the link, the receiver and the command queue. Board lines go
 * first to the clock handler, then into the table and, through ConfigOrigin, into the record of
 * the board and its listing; any change posts one grid rebuild until the GUI takes it. Menu
 * commands write board commands, select built-in models, or send single lines that are checked
 * before they are applied and written. A download runs only when the origin generation and the
 * table's identity generation recorded at confirmation still match on the transfer thread.
 */
#include "config/config_session.h"

#include "core/link.h"
#include "core/receiver.h"
#include "transfer/transfer_thread.h"

namespace {

const char* productNameOf(const ConfigSession& session) {
    // The fallback name is used when there is no catalogue.
    return (session.ctx && session.ctx->texts) ? session.ctx->texts->productName.c_str() : "VornLog";
}

int writeCommand(ConfigSession& session, std::string_view command) {
    if (!session.ctx || !session.ctx->link) return 0;
    const std::string text = std::string(command) + "\n";
    // Only a result of 1 counts as written, and only then is the command echoed, without its
    // newline.
    if (linkWriteText(*session.ctx->link, text) != 1) return 0;
    if (session.ctx->out) session.ctx->out->termMessage(command);
    return 1;
}

}  // namespace

void configSessionStart(ConfigSession& session, std::string_view savedTarget) {
    setTemplateLanguage(session.table, session.ctx && session.ctx->texts ? session.ctx->texts->language : 'e');
    // The built-in S identity goes first, so the table has an identity even when savedTarget is
    // empty or not an identity.
    applyBoardIdentity(session.table, builtInIdentityText(productNameOf(session), 'S'));
    if (!savedTarget.empty()) applyBoardIdentity(session.table, savedTarget);
    resetParametersFromTemplate(session.table);
}

void configRequestRebuild(ConfigSession& session) {
    // exchange lets only the first caller after a take post the command; later changes wait on the
    // pending one.
    if (session.rebuildPosted.exchange(true)) return;
    if (session.ctx && session.ctx->commands) session.ctx->commands->postCommand(kCmdRebuildGrid);
}

// Cleared before rebuilding, so a change made during the rebuild posts a fresh one.
void configTakeRebuild(ConfigSession& session) { session.rebuildPosted = false; }

void configBoardLine(ConfigSession& session, const std::string& line) {
    // A line the clock handler takes is neither parsed nor recorded.
    if (session.clockLine && session.clockLine(line)) return;
    // Parsed before the identity check; an identity line such as "VornLog S v1404" has no items,
    // so it writes nothing here.
    const ConfigLineResult result = parseConfigurationLine(session.table, line, &session.hooks);
    if (result.newChannel && session.ctx && session.ctx->rx) session.ctx->rx->afterBurstPending = true;
    const bool identity = applyBoardIdentity(session.table, line);
    // An identity restarts the origin's listing under the current link open count; any other line
    // is added to that listing.
    if (identity) configOriginBoardIdentity(session.origin, boardIdentity(session.table), configLinkOpenCount(session));
    else
        configOriginBoardLine(session.origin, line);
    if (result.written > 0 || identity) configRequestRebuild(session);
}

int configLoadFromBoard(ConfigSession& session) { return writeCommand(session, "conf"); }

int configEraseToFactory(ConfigSession& session) { return writeCommand(session, "z;conf"); }

bool configSelectModel(ConfigSession& session, char modelLetter) {
    // On refusal the origin and the grid are left untouched.
    const bool accepted = applyBoardIdentity(session.table, builtInIdentityText(productNameOf(session), modelLetter));
    if (accepted) {
        configOriginCleared(session.origin);
        configRequestRebuild(session);
    }
    return accepted;
}

namespace {

void printDownloadMessage(ConfigSession& session, const char* key) {
    if (!session.ctx || !session.ctx->out) return;
    // A default catalogue, built once, stands in when the session has none.
    static const Catalogue english;
    session.ctx->out->termMessage(msgText(session.ctx->texts ? *session.ctx->texts : english, key));
}

int downloadSnapshot(ConfigSession& session, const TableSnapshot& snapshot,
                     const std::function<int(std::string_view line)>& sendLine, const std::atomic<bool>* stop) {
    const DownloadPlan plan = planDownload(snapshot);
    // One refused id refuses the whole download; the messages are printed only when a catalogue is
    // present.
    if (!plan.refused.empty()) {
        if (session.ctx && session.ctx->out && session.ctx->texts) {
            const std::string title = msgText(*session.ctx->texts, "McDown");
            for (const auto& id : plan.refused) {
                std::string value;
                // The record's value is looked up so that unsafeItemReason can name the cause.
                for (const auto& record : snapshot.records)
                    if (record.id == id) {
                        value = record.value;
                        break;
                    }
                session.ctx->out->termMessage(
                    title + ": " +
                    msgFormat(*session.ctx->texts, "McUnsafe", id.c_str(), unsafeItemReason(id, value).c_str()));
            }
            session.ctx->out->termMessage(title + ": " + msgText(*session.ctx->texts, "McNoneSent"));
        }
        return 0;
    }
    const int answered = runDownload(plan, sendLine, stop);
    // Returns 1 only when every planned line was answered; a stop or a failure gives 0.
    return answered == static_cast<int>(plan.lines.size()) ? 1 : 0;
}

}  // namespace

int configDownload(ConfigSession& session, const std::function<int(std::string_view line)>& sendLine,
                   const std::atomic<bool>* stop) {
    // The snapshot is taken once: a board that reboots meanwhile cannot empty what is sent.
    return downloadSnapshot(session, tableSnapshot(session.table), sendLine, stop);
}

std::uint64_t configLinkOpenCount(const ConfigSession& session) {
    return session.ctx && session.ctx->link ? session.ctx->link->openCount.load() : 0;
}

void configApproveDownload(ConfigSession& session) {
    // The generation is all that is kept; the view's link-dependent fields are not used.
    session.approvedOrigin = configOriginView(session.origin, configLinkOpenCount(session)).generation;
    session.approvedIdentity = tableSnapshot(session.table).identityGeneration;
    session.downloadApproved = true;
}

void configDownloadJob(ConfigSession& session) {
    if (!session.ctx || !session.ctx->rx) return;
    Receiver& rx = *session.ctx->rx;
    const std::atomic<bool>* stop = session.ctx->transfer ? &session.ctx->transfer->stopRequest : nullptr;
    // The table sent is the one confirmed: an identity line (a board that restarted), a file load
    // or a model choice since then voids the confirmation.
    const TableSnapshot snapshot = tableSnapshot(session.table);
    // exchange clears the confirmation, so one confirmation serves one job. The snapshot's
    // identity generation and the origin generation must both still match the confirmed ones.
    const bool approved = session.downloadApproved.exchange(false) &&
                          session.approvedIdentity == snapshot.identityGeneration &&
                          session.approvedOrigin == configOriginView(session.origin, 0).generation;
    if (!approved) {
        printDownloadMessage(session, "McDownChanged");
        return;
    }
    // The lambda keeps a reference to rx for the lines' replies.
    downloadSnapshot(
        session, snapshot, [&rx](std::string_view line) { return sendLineAwaitOk(rx, line); }, stop);
}

int configSendLine(ConfigSession& session, std::string_view line) {
    // The download's rule: a line that would make the board run another command is not sent.
    if (const auto unsafe = unsafeLineItem(line)) {
        if (session.ctx && session.ctx->out) {
            static const Catalogue english;
            const Catalogue& texts = session.ctx->texts ? *session.ctx->texts : english;
            session.ctx->out->termMessage(msgFormat(texts, "McUnsafe", unsafe->id.c_str(), unsafe->character.c_str()));
        }
        return 0;
    }
    if (session.ctx && session.ctx->out) session.ctx->out->termMessage(line);
    // The table is changed before the write, so without a link the line stays applied while the
    // function returns 0.
    const ConfigLineResult result = parseConfigurationLine(session.table, line, &session.hooks);
    if (result.newChannel && session.ctx && session.ctx->rx) session.ctx->rx->afterBurstPending = true;
    if (result.written > 0) configRequestRebuild(session);
    if (!session.ctx || !session.ctx->link) return 0;
    return linkWriteText(*session.ctx->link, std::string(line) + "\n");
}
