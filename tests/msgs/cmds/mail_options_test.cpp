// The options of the mail command: long words mapped to short ones by
// prefix, letters with and without "!", words taken as values, message
// lists, refusals, and message text that is never an option.
#include "msgs/cmds/mail_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/compose/composition.h"

namespace {

// A simple rule for message lists: it counts the leading words that begin with a digit, so "2",
// "3", "bob" gives 2 and "1-3" is one word. An empty word ends the count before its first
// character is read. The cast is needed because isdigit is undefined for negative values.
int digits(std::span<const Word> words) {
    int n = 0;
    while (static_cast<size_t>(n) < words.size() && !words[static_cast<size_t>(n)].empty() &&
           std::isdigit(static_cast<unsigned char>(words[static_cast<size_t>(n)][0])))
        ++n;
    return n;
}

MailOptions parse(std::vector<std::string> texts, bool reply = false) {
    strvec words(texts.begin(), texts.end());
    return parse_mail_options(words, reply, digits, true);
}

TEST(MailOptions, LongWordsMapByPrefixInTableOrder) {
    struct Case {
        const char* word;
        const char* mapped;
    };
    // What follows the matched prefix is kept, so "-sendx" becomes "-Ux" and "-ccx" becomes "-cx".
    // The order decides where prefixes overlap: "-send!" has to match before "-send", or it would
    // come out as "-U!" and not "-Uu".
    const Case cases[] = {
        {"-inc_hdrs", "-I"}, {"-include", "-i"}, {"-sendx", "-Ux"},  {"-send!", "-Uu"},
        {"-resend", "-Uf"},  {"-ccx", "-cx"},    {"-subject", "-s"}, {"-to", "-t"},
        {"-transport", "-T"}, {"-help", "-?"},   {"-s", "-s"},       {"bob", "bob"},
        {"-blindcarbon", "-b"}, {"-forward", "-f"},
    };
    for (const Case& c : cases) EXPECT_EQ(map_long_option(c.word), c.mapped) << c.word;
}

TEST(MailOptions, LettersValuesAndRecipients) {
    // A letter that needs a value takes the next word even when more letters follow it: in "-bF!"
    // the b gets "bcc@x" and F is turned off.
    const MailOptions o = parse({"-s", "the subject", "-c", "carol@x", "-bF!", "bcc@x", "-Rv", "bob@x", "al@x"});
    ASSERT_TRUE(o.subject);
    EXPECT_EQ(*o.subject, "the subject");
    ASSERT_EQ(o.cc.size(), 1u);
    EXPECT_EQ(o.cc[0], "carol@x");
    ASSERT_EQ(o.bcc.size(), 1u);
    EXPECT_EQ(o.bcc[0], "bcc@x");
    EXPECT_TRUE(o.clear_flags2 & CF2_FORTUNE);
    EXPECT_TRUE(o.set_flags2 & CF2_RETURN_RECEIPT);
    EXPECT_TRUE(o.set_flags2 & CF2_VERBOSE);
    // operands is the index of the first word that is not an option; the words 0 to 6 are options
    // and their values, and "bob@x" is word 7.
    EXPECT_EQ(o.operands, 7u);
    EXPECT_EQ(o.refused, 0);
}

TEST(MailOptions, FortuneAloneTurnsOnAndReceiptOffIsRemembered) {
    EXPECT_TRUE(parse({"-F"}).set_flags2 & CF2_FORTUNE);
    const MailOptions off = parse({"-R!"});
    EXPECT_TRUE(off.clear_flags2 & CF2_RETURN_RECEIPT);
    // Turning the receipt off sets a bit of its own besides clearing the flag, so an explicit
    // refusal differs from never having asked.
    EXPECT_TRUE(off.set_flags2 & CF2_RETURN_RECEIPT_OFF);
}

TEST(MailOptions, MessageListsAndInclusionKinds) {
    struct Case {
        std::vector<std::string> words;
        MailInclude include;
        bool attach;
        std::vector<std::string> list;
        size_t operands;
    };
    // A list may be separate words or joined to the letter, as in "-i1-3". "-M" asks for
    // attachments: it cancels the inclusion of "-i" but leaves "-f" a forward. A list after "-M"
    // still belongs to the command, so "4" is not a recipient.
    const Case cases[] = {
        {{"-f", "2", "3", "bob"}, MailInclude::forward, false, {"2", "3"}, 3},
        {{"-i1-3", "bob"}, MailInclude::include, false, {"1-3"}, 1},
        {{"-I"}, MailInclude::include_headers, false, {}, 1},
        {{"-f", "-M", "4"}, MailInclude::forward, true, {"4"}, 3},
        {{"-i", "-M"}, MailInclude::none, true, {}, 2},
        {{"-Uf", "5"}, MailInclude::forward, false, {"5"}, 2},
    };
    for (const Case& c : cases) {
        const MailOptions o = parse(c.words);
        EXPECT_EQ(o.include, c.include) << c.words[0];
        EXPECT_EQ(o.attach_messages, c.attach) << c.words[0];
        EXPECT_EQ(std::vector<std::string>(o.message_list.begin(), o.message_list.end()), c.list) << c.words[0];
        EXPECT_EQ(o.operands, c.operands) << c.words[0];
    }
    EXPECT_TRUE(parse({"-Uf", "5"}).set_flags2 & CF2_UNEDITED);
    // "-q!" takes the message from the queue but leaves it open to editing, so the unedited flag
    // must stay down.
    const MailOptions queued = parse({"-q!", "1"});
    EXPECT_TRUE(queued.from_queue);
    EXPECT_FALSE(queued.set_flags2 & CF2_UNEDITED);
}

TEST(MailOptions, RefusalsNameTheLetter) {
    struct Case {
        std::vector<std::string> words;
        int refused;
        char letter;
    };
    // "-r" is refused with the same number as the unknown "-x", because it exists only for
    // replies; with reply set it is accepted below.
    const Case cases[] = {
        {{"-x"}, 24057, 'x'}, {{"-A"}, 24050, 'A'}, {{"-t"}, 24051, 't'}, {{"-C"}, 24052, 'C'},
        {{"-c"}, 24053, 'c'}, {{"-T"}, 24059, 'T'}, {{"-h"}, 24390, 'h'}, {{"-r", "3"}, 24057, 'r'},
    };
    for (const Case& c : cases) {
        const MailOptions o = parse(c.words);
        EXPECT_EQ(o.refused, c.refused) << c.words[0];
        EXPECT_EQ(o.refused_letter, c.letter) << c.words[0];
    }
    EXPECT_EQ(parse({"-r", "3"}, true).refused, 0);
    // A missing subject is no refusal, unlike a missing value for "-t" or "-c": the parser only
    // notes that it has to be asked for.
    EXPECT_TRUE(parse({"-s"}).ask_subject);
    EXPECT_TRUE(parse({"-help"}).help);
}

TEST(MailOptions, MessageTextIsNeverAnOption) {
    strvec words = {data_word("-x|evil"), Word("bob")};
    const MailOptions o = parse_mail_options(words, false, digits, true);
    EXPECT_EQ(o.refused, 0);
    // Parsing stops at the marked word although it begins with "-", so it becomes the first
    // operand.
    EXPECT_EQ(o.operands, 0u);
    // A marked word may still be the value of a typed option, and its leading "-" is then plain
    // text. The marked "-c" after it is not read as an option, so the operands start at index 2.
    strvec after = {Word("-s"), data_word("-sneaky subject"), data_word("-c")};
    const MailOptions s = parse_mail_options(after, false, digits, true);
    ASSERT_TRUE(s.subject);
    EXPECT_EQ(*s.subject, "-sneaky subject");
    EXPECT_EQ(s.operands, 2u);
}

}  // namespace
