/*
 * Builds and asks the questions that come before a configuration download and a factory erase, and
 * starts a write only on Yes. composeDownloadQuestion reads a table snapshot and the origin view
 * for the current opening of the link, then puts together the board, source, model and difference
 * lines. guardedDownload asks unless the guard's skip flag holds and the question is no warning,
 * then approves the table and starts the transfer job. guardedErase asks only while a link is
 * open. Messages go to the context's output when one is set.
 */
#include "config/board_write_guard.h"

#include "core/link.h"
#include "transfer/transfer_thread.h"

namespace {

const Catalogue& textsOf(const ConfigSession& session) {
    // With no context or no texts, a default Catalogue is used; it is built once, on the first
    // such call.
    static const Catalogue english;
    return session.ctx && session.ctx->texts ? *session.ctx->texts : english;
}

void print(ConfigSession& session, const std::string& line) {
    if (session.ctx && session.ctx->out) session.ctx->out->termMessage(line);
}

// "Board: VornLog E v1404", or that the board has not identified itself.
std::string boardLine(const ConfigOriginView& origin, const Catalogue& texts) {
    if (origin.board) return msgFormat(texts, "McAskBoard", origin.board->targetText.c_str());
    return msgText(texts, "McAskNoBoard");
}

std::string sourceLine(const ConfigOriginView& origin, const Catalogue& texts) {
    if (origin.source == ConfigSource::File) {
        if (origin.madeFor)
            return msgFormat(texts, "McAskFile", origin.fileTitle.c_str(), origin.madeFor->targetText.c_str());
        return msgFormat(texts, "McAskFileNoBoard", origin.fileTitle.c_str());
    }
    // A listing from a board that never identified itself has no madeFor, so an empty text is
    // formatted in.
    return msgFormat(texts, "McAskListing", origin.madeFor ? origin.madeFor->targetText.c_str() : "");
}

std::string idList(const std::vector<std::string>& ids) {
    std::string list;
    // Seven ids give the first five followed by ", ..."; exactly five give no ellipsis.
    for (std::size_t i = 0; i < ids.size() && i < kDifferingIdsShown; ++i) {
        if (!list.empty()) list += ", ";
        list += ids[i];
    }
    if (ids.size() > kDifferingIdsShown) list += ", ...";
    return list;
}

}  // namespace

DownloadQuestion composeDownloadQuestion(ConfigSession& session, const Catalogue& texts) {
    DownloadQuestion result;
    const TableSnapshot snapshot = tableSnapshot(session.table);
    // The link's open count goes into the view, so an identity read during an earlier opening of
    // the port no longer counts as the board now on the link.
    const ConfigOriginView origin = configOriginView(session.origin, configLinkOpenCount(session));
    bool anyLoaded = false;
    for (const auto& record : snapshot.records) anyLoaded |= record.present != 0;
    // Refused when the table came from neither a board nor a file, or when no record is present;
    // nothing is asked then.
    if (origin.source == ConfigSource::None || !anyLoaded) {
        result.refused = true;
        result.refusal = msgText(texts, "McDownNoConf");
        return result;
    }
    const DownloadPlan plan = planDownload(snapshot);
    const int total = static_cast<int>(plan.items.size());
    // Only when both identities are known and they differ in model or firmware; an unknown side
    // gives no mismatch line.
    const bool otherBoard = origin.board && origin.madeFor && !sameModelAndFirmware(*origin.madeFor, *origin.board);

    std::string text = boardLine(origin, texts) + "\n" + sourceLine(origin, texts) + "\n";
    if (otherBoard)
        text +=
            msgFormat(texts, "McAskOther", origin.madeFor->targetText.c_str(), origin.board->targetText.c_str()) + "\n";
    // Differences are counted only when the identified board's listing was read; otherwise the
    // line states the item count alone.
    if (origin.board && origin.listingRead) {
        result.listingCompared = true;
        result.differing = configOriginDifferences(session.origin, plan.items);
        const int differing = static_cast<int>(result.differing.size());
        text += differing == 0 ? msgFormat(texts, "McAskSame", total)
                               : msgFormat(texts, "McAskDiff", differing, total, idList(result.differing).c_str());
    } else {
        text += msgFormat(texts, "McAskNoList", total);
    }
    text += "\n\n" + msgText(texts, "McAskDown");

    result.question.title = msgText(texts, "McDown");
    result.question.text = text;
    // The user is offered the "don't ask again" text only on a routine question; guardedDownload
    // sets the skip flag only when that text was offered, so warnings keep being asked.
    result.question.warning = !origin.board || !origin.madeFor || otherBoard;
    if (!result.question.warning) result.question.dontAskAgain = msgText(texts, "McAskAgain");
    return result;
}

int guardedDownload(ConfigSession& session, BoardWriteGuard& guard, const AskUser& ask) {
    TransferThread* transfer = session.ctx ? session.ctx->transfer : nullptr;
    // A command given while a transfer runs returns 0 without any message.
    if (!transfer || transfer->running) return 0;  // a transfer runs: the command is ignored
    const Catalogue& texts = textsOf(session);
    const DownloadQuestion q = composeDownloadQuestion(session, texts);
    if (q.refused) {
        print(session, q.refusal);
        return 0;
    }
    if (q.question.warning || !guard.downloadAskSkipped) {
        const UserAnswer answer = askUser(ask, q.question);
        if (!answer.yes) {
            print(session, msgText(texts, "McDownCancel"));
            return 0;
        }
        if (answer.dontAskAgain && !q.question.dontAskAgain.empty()) guard.downloadAskSkipped = true;
    }
    // Approving before the start ties the job to this exact table; if the start does not return 1,
    // the approval is withdrawn so that a later unconfirmed job sends nothing.
    configApproveDownload(session);
    if (transferStart(*transfer, kCmdDownload) == 1) return 1;
    session.downloadApproved = false;
    return 0;
}

int guardedErase(ConfigSession& session, const AskUser& ask) {
    Link* link = session.ctx ? session.ctx->link : nullptr;
    // With no link, or a closed one, nothing is asked, and configEraseToFactory reports the closed
    // port itself.
    if (!link || !linkIsOpen(*link)) return configEraseToFactory(session);  // reports the closed port
    const Catalogue& texts = textsOf(session);
    const ConfigOriginView origin = configOriginView(session.origin, configLinkOpenCount(session));
    UserQuestion question;
    question.title = msgText(texts, "McZ");
    question.text = boardLine(origin, texts) + "\n\n" + msgText(texts, "McAskZ");
    question.warning = true;
    if (!askUser(ask, question).yes) {
        print(session, msgText(texts, "McZCancel"));
        return 0;
    }
    return configEraseToFactory(session);
}
