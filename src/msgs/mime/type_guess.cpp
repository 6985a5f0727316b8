#include "msgs/mime/type_guess.h"

#include <array>

#include "general/dynstr.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/content_scan.h"
#include "shell/ask.h"

namespace {

constexpr std::array<type_guesser, 1> guessers = {guess_type_by_content};

}  // namespace

void uichoose_init(PromptRecord& prompt) {
    prompt = PromptRecord{};
}

void uichoose_free(PromptRecord& prompt) {
    std::string().swap(prompt.answer);
}

int uichoose_ask(PromptRecord& prompt) {
    prompt.answer.clear();
    dynstr answer;
    const std::string proposal(prompt.proposal.value_or(std::string_view()));
    const int r = choose_one_dyn(&answer, prompt.question,
                                 prompt.proposal ? proposal.c_str() : nullptr, strvec(), 0, 0);
    if (r != 0) return 0;
    prompt.answer = dynstr_Take(&answer);
    return 1;
}

const type_guesser* type_guessers(size_t& count) {
    count = guessers.size();
    return guessers.data();
}

std::optional<std::string> guess_type_by_content(const std::string& path) {
    const ContentScan scan = scan_file(path);
    if (!scan.readable || scan.size == 0) return std::nullopt;
    return is_text_content(scan) ? "text/plain" : "application/octet-stream";
}

std::string uichoose_attach_type(const std::string& path) {
    (void)lookup_attach_type(ATTACH_TYPE, nullptr, "text/plain");
    for (const type_guesser g : guessers)
        if (std::optional<std::string> type = g(path)) return *type;
    return "application/octet-stream";
}
