/*
 * Reads the words of a mail command into a MailOptions record and reports nothing itself: a
 * refusal is only noted there for the caller to show. A single index, shared by the loop over
 * words and by the letters that take an argument, moves through the vector, so arguments are
 * consumed in the order of the letters. Each option word is put into short form before its letters
 * are read. A refusal or a request for help ends the reading, and what was read before it stays in
 * the record.
 */
#include "msgs/cmds/mail_options.h"

#include <array>
#include <utility>

#include "msgs/compose/composition.h"

namespace {

struct LongOption {
    const char* long_form;
    const char* short_form;
};

// The order matters, since rows match by prefix: a form must stand before any shorter form it
// begins with. Were "-edit" ahead of "-edit_hdrs", the latter would turn into "-e_hdrs" and be
// read as separate letters.
constexpr LongOption long_options[] = {
    {"-attach", "-A"},      {"-bcc", "-b"},         {"-blindcarbon", "-b"},   {"-blind", "-b"},
    {"-carbon", "-c"},      {"-cc", "-c"},          {"-comment", "-C"},       {"-copy", "-c"},
    {"-editor", "-e"},      {"-edit_hdrs", "-E"},   {"-edit", "-e"},          {"-draft", "-h"},
    {"-file", "-H"},        {"-fortune", "-F"},     {"-forward", "-f"},       {"-forw", "-f"},
    {"-fwd_attach", "-M"},  {"-headeredit", "-E"},  {"-headerfile", "-h"},    {"-help", "-?"},
    {"-include_hdrs", "-I"}, {"-include", "-i"},    {"-inc_hdrs", "-I"},      {"-inc", "-i"},
    {"-log", "-L"},         {"-msg_attach", "-M"},  {"-mta", "-T"},           {"-nosign", "-u"},
    {"-plate", "-p"},       {"-receipt", "-R"},     {"-record", "-l"},        {"-remarks", "-C"},
    {"-remark", "-C"},      {"-return-receipt", "-R"}, {"-resend", "-Uf"},    {"-send!", "-Uu"},
    {"-send", "-U"},        {"-subject", "-s"},     {"-template", "-p"},      {"-to", "-t"},
    {"-transport", "-T"},   {"-unsigned", "-u"},    {"-unedited", "-U"},      {"-verbose", "-v"},
    {"-background", "-o"},
};
// Adding or removing a row means changing this count as well.
static_assert(std::size(long_options) == 45);

bool option_word(const Word& w) {
    // A lone "-" is not an option word, so it ends the options and becomes the first operand.
    return !is_data(w) && w.size() > 1 && w[0] == '-';
}

// The flag a letter with an optional "!" turns on or off.
struct Toggle {
    char letter;
    int word;  // 0 comp_flags, 1 comp_flags2
    uint32_t bit;
};

// These letters are looked up before the switch in letters(), so a case added there for one of
// them would never be reached.
constexpr Toggle toggles[] = {
    {'e', 0, CF_AUTOEDIT},     {'E', 0, CF_EDIT_HEADERS}, {'F', 1, CF2_FORTUNE},
    {'L', 1, CF2_LOG_MSG},     {'l', 1, CF2_RECORD_MSG},  {'R', 1, CF2_RETURN_RECEIPT},
};

// Serves for one reading, as read() moves the record out. It keeps a reference to the list
// measure, which must therefore outlive it.
class Reader {
public:
    Reader(std::span<const Word> words, bool reply, const MsgListLength& list_length, bool tty)
        : words_(words), reply_(reply), list_length_(list_length), tty_(tty) {}

    MailOptions read() {
        while (i_ < words_.size() && option_word(words_[i_]) && !o_.refused && !o_.help) {
            const std::string word = map_long_option(words_[i_]);
            // The index moves past the option word first, so that next_word and message_list start
            // at the word behind it.
            ++i_;
            letters(word);
        }
        o_.operands = i_;
        return std::move(o_);
    }

private:
    // Keeps a bit in at most one of the two masks, so the last option wins: "-e -e!" leaves
    // CF_AUTOEDIT in the clear mask only.
    void set(int word, uint32_t bit, bool on) {
        uint32_t& s = word == 0 ? o_.set_flags : o_.set_flags2;
        uint32_t& c = word == 0 ? o_.clear_flags : o_.clear_flags2;
        if (on) {
            s |= bit;
            c &= ~bit;
        } else {
            c |= bit;
            s &= ~bit;
        }
    }

    // Takes the next word whatever it looks like, so "-s -v" makes "-v" the subject.
    std::optional<Word> next_word() {
        if (i_ >= words_.size()) return std::nullopt;
        return words_[i_++];
    }

    // Returns false in every case, so that message_list can pass the result straight on.
    bool refuse(int catalogue, char letter) {
        o_.refused = catalogue;
        o_.refused_letter = letter;
        return false;
    }

    // The message list of an inclusion letter: the rest of the word, or
    // else the words that follow.  False when refused.
    bool message_list(std::string_view rest) {
        // A later inclusion letter replaces the list of an earlier one: after "-i 3 -f 5" only "5"
        // is left.
        o_.list_given = false;
        o_.message_list.clear();
        // A list attached to the letter is the whole list. In "-f3 4" the list is "3", and "4" is
        // the first recipient.
        if (!rest.empty()) {
            o_.message_list.emplace_back(std::string(rest));
            o_.list_given = true;
            return true;
        }
        // Without a measure no following word is taken, and the list counts as not given.
        const int n = list_length_ ? list_length_(words_.subspan(i_)) : 0;
        if (n < 0) return refuse(24056, 0);
        for (int k = 0; k < n; ++k) o_.message_list.push_back(words_[i_++]);
        o_.list_given = n > 0;
        return true;
    }

    void letters(const std::string& word) {
        for (size_t k = 1; k < word.size(); ++k) {
            const char c = word[k];
            const bool bang = k + 1 < word.size() && word[k + 1] == '!';
            bool toggled = false;
            for (const Toggle& t : toggles) {
                if (t.letter != c) continue;
                set(t.word, t.bit, !bang);
                // "-R!" does more than clear the receipt bit: it also sets a flag of its own that
                // records the refusal of a receipt.
                if (c == 'R' && bang) set(1, CF2_RETURN_RECEIPT_OFF, true);
                toggled = true;
            }
            if (toggled) {
                // Steps over the "!", which would otherwise be read as an unknown letter and
                // refused.
                if (bang) ++k;
                continue;
            }
            switch (c) {
                case 'A':
                case 'H':
                case 'b':
                case 't':
                case 'c':
                case 'C':
                case 'T':
                case 'h':
                case 'p':
                case 'Q': {
                    // Several such letters may share a word and take their arguments in turn: "-tc
                    // ann bob" puts "ann" in to and "bob" in cc.
                    std::optional<Word> w = next_word();
                    if (!w) {
                        const int id = (c == 'A' || c == 'H') ? 24050
                                       : (c == 'b' || c == 't') ? 24051
                                       : c == 'C'               ? 24052
                                       : c == 'c'               ? 24053
                                       : c == 'T'               ? 24059
                                                                : 24390;
                        (void)refuse(id, c);
                        return;
                    }
                    switch (c) {
                        case 'A': o_.attachments.push_back(*w); break;
                        case 'H': o_.insert_file = *w; break;
                        case 'b': o_.bcc.push_back(*w); break;
                        case 't': o_.to.push_back(*w); break;
                        case 'c': o_.cc.push_back(*w); break;
                        case 'C': o_.comment = *w; break;
                        case 'T': o_.mailer = *w; break;
                        case 'h': o_.draft = *w; break;
                        case 'p': o_.template_name = *w; break;
                        default:
                            o_.draft = *w;
                            o_.draft_from_queue = true;
                            break;
                    }
                    break;
                }
                case 's':
                    if (std::optional<Word> w = next_word()) {
                        o_.subject = *w;
                        o_.ask_subject = false;
                    } else {
                        // A missing word is no error here, unlike for the letters above; the
                        // subject is asked for instead.
                        o_.ask_subject = true;
                    }
                    break;
                case 'u':
                    set(1, CF2_AUTOSIGN, false);
                    set(1, CF2_FORTUNE, false);
                    break;
                case 'v': set(1, CF2_VERBOSE, true); break;
                case 'o': set(0, CF_BACKGROUND, true); break;
                case 'U': set(1, CF2_UNEDITED, true); break;
                case 'i':
                case 'I':
                case 'f':
                case 'q': {
                    o_.include = c == 'i'   ? MailInclude::include
                                 : c == 'I' ? MailInclude::include_headers
                                            : MailInclude::forward;
                    if (c == 'q') {
                        o_.from_queue = true;
                        // "-q" also makes the message unedited unless "!" follows. In "-q!3" the
                        // mark is skipped, so the list read below is "3".
                        if (bang)
                            ++k;
                        else
                            set(1, CF2_UNEDITED, true);
                    }
                    (void)message_list(std::string_view(word).substr(k + 1));
                    // The rest of the word was the list, so no letters can follow. That is why the
                    // table maps "-resend" to "-Uf", with the "U" in front.
                    return;
                }
                case 'M':
                    o_.attach_messages = true;
                    // After "-f" the messages stay forwarded as well as attached; after "-i" or
                    // "-I", attaching takes the place of including.
                    if (o_.include != MailInclude::forward) o_.include = MailInclude::none;
                    (void)message_list(std::string_view(word).substr(k + 1));
                    return;
                case 'r':
                    if (!reply_) {
                        (void)refuse(24057, c);
                        return;
                    }
                    // A missing word is accepted and leaves replied unset.
                    if (std::optional<Word> w = next_word()) o_.replied = *w;
                    break;
                case '?': o_.help = true; return;
                case '\x04':
                    if (!tty_) set(1, CF2_BODY_FROM_INPUT, true);
                    break;
                default: (void)refuse(24057, c); return;
            }
        }
    }

    std::span<const Word> words_;
    bool reply_;
    const MsgListLength& list_length_;
    bool tty_;
    size_t i_ = 0;
    MailOptions o_;
};

}  // namespace

std::string map_long_option(std::string_view word) {
    std::string w(word);
    for (const LongOption& row : long_options) {
        const std::string_view long_form(row.long_form);
        // The search goes on with the changed word, but only through the rows below. "-blindcc"
        // becomes "-bcc" after the "-bcc" row has been passed, so it is read as the letters b, c
        // and c.
        if (w.starts_with(long_form)) w = std::string(row.short_form) + w.substr(long_form.size());
    }
    return w;
}

MailOptions parse_mail_options(std::span<const Word> words, bool reply, const MsgListLength& list_length,
                               bool stdin_is_terminal) {
    return Reader(words, reply, list_length, stdin_is_terminal).read();
}
