/*
 * Checks how attachment type files are loaded, looked up, listed and saved. The fixture writes
 * such files into a scratch directory, points the global settings at them and reloads, after which
 * the lookups and listings read the shared lists built by that load. Later files and lines
 * override earlier ones, while defaults fill in when no TYPE or ALIAS is given. Program texts are
 * also judged on their own, since the same text may be usable as a viewer but not as a coder.
 */
#include "msgs/mime/attach_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "general/callback.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_types.h"
#include "msgs/mime/part_class.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

// A configuration read from the given files alone: the library directory is
// a scratch one, and the library's own file the first text given.
class AttachTypesTest : public ::testing::Test {
protected:
    // The paths must be set before the reload, which builds the lists anew, so a second call in
    // one test replaces what the first one loaded. The second text is read after the library's and
    // can override it. Without it the attach_types variable is left as it was. A failed ASSERT
    // returns from this function only, not from the calling test.
    void use(const std::string& library_file, const std::string& more = {}) {
        init_state().library_dir = dir_.path();
        init_state().attach_types_path = dir_.write("attach.typ", library_file);
        if (!more.empty()) {
            ASSERT_EQ(set_var("attach_types", "=", dir_.write("mine.typ", more)), 0);
        }
        reload_attach_types();
    }
    // The entry belongs to the loaded lists, so look it up again after a reload.
    const attach_type_entry* type(const char* name) {
        return lookup_attach_type(ATTACH_TYPE, nullptr, name);
    }

    GuiFake gui_;
    ScratchDir dir_;
};

TEST_F(AttachTypesTest, WithoutAnyFileTheDefaultsStand) {
    init_state().library_dir = dir_.path();
    // No file of this name is written, so the load finds nothing to read.
    init_state().attach_types_path = dir_.path() + "/none.typ";
    reload_attach_types();
    const attach_type_entry* text = type("text/plain");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->default_encoding, "None");
    // Comparing addresses shows that the alias leads to the same entry and not to a copy.
    EXPECT_EQ(type("text"), text) << "the alias text stands for text/plain";
    EXPECT_EQ(type_alias_target("TEXT"), "text/plain");
    EXPECT_EQ(lookup_attach_type(ATTACH_CODE, nullptr, "base64"), nullptr);
}

TEST_F(AttachTypesTest, LinesJoinQuotesGoAndShortLinesArePassedOver) {
    // The backslash joins the second line to the first, which makes "A picture" the description of
    // image/gif. The BOGUS line is skipped without stopping the load, so the CODE line after it
    // still counts.
    use("# a comment line\n"
        "TYPE image/gif \":folder %s\" None \\\n"
        "  \"A picture\"\n"
        "TYPE image/png \":view %s\"\n"
        "type image/jpeg None None\n"
        "BOGUS x y z\n"
        "CODE base64 \"|mimencode -b|\" \"|mimencode -b -u|\" Base64 extra words\n");
    const attach_type_entry* gif = type("image/gif");
    ASSERT_NE(gif, nullptr);
    ASSERT_TRUE(gif->write_program);
    // The quotes and the leading colon are not part of the command; the colon is kept as the
    // internal flag and %s as has_file.
    EXPECT_EQ(gif->write_program->command, "folder %s");
    EXPECT_TRUE(gif->write_program->internal);
    EXPECT_TRUE(gif->write_program->has_file);
    EXPECT_FALSE(gif->read_program) << "None is no program";
    EXPECT_EQ(gif->description, "A picture");
    // No ENCODE line names image/gif, so this encoding is a default.
    EXPECT_EQ(gif->default_encoding, "base64");
    EXPECT_EQ(type("image/png"), nullptr) << "a TYPE line needs both programs";
    ASSERT_NE(type("image/jpeg"), nullptr) << "keywords in any case";
    const attach_type_entry* b64 = lookup_attach_type(ATTACH_CODE, nullptr, "BASE64");
    ASSERT_NE(b64, nullptr);
    EXPECT_TRUE(b64->read_program->input_pipe && b64->read_program->output_pipe);
    // In a CODE line the second program is the write program, while in a TYPE line the first one
    // is, as the image/gif checks above show.
    EXPECT_EQ(b64->write_program->command, "mimencode -b -u");
    // Only the first unquoted word becomes the description; "extra words" is dropped.
    EXPECT_EQ(b64->description, "Base64");
    EXPECT_EQ(type("text/plain"), nullptr) << "the default type only when there is none";
    EXPECT_EQ(type_alias_target("text"), "text/plain") << "the default alias when there is none";
}

TEST_F(AttachTypesTest, LookupFallbacks) {
    use("TYPE foo None None\nTYPE x-ov-bar None None\nTYPE multipart/mixed None None\n"
        "TYPE application/octet-stream None None\n");
    struct Case {
        const char* name;
        const char* found;  // null: none
    };
    // An exact name comes first, then the name without its x-ov- or x- prefix. An unknown
    // multipart type falls back to multipart/mixed, and another unknown name with a slash to
    // application/octet-stream. A prefix is removed but never added, so "bar" does not find
    // x-ov-bar, and a bare unknown word finds nothing.
    const Case cases[] = {
        {"foo", "foo"},
        {"x-ov-foo", "foo"},
        {"x-foo", "foo"},
        {"X-OV-FOO", "foo"},
        {"bar", nullptr},
        {"x-ov-bar", "x-ov-bar"},
        {"multipart/alternative", "multipart/mixed"},
        {"multipart/digest", "multipart/mixed"},
        {"multipart", "multipart/mixed"},
        {"image/x-unheard-of", "application/octet-stream"},
        {"unheard-of", nullptr},
    };
    for (const Case& c : cases) {
        const attach_type_entry* e = type(c.name);
        EXPECT_EQ(e ? e->name : std::string("(none)"), c.found ? c.found : "(none)") << c.name;
    }
    attach_rec part;
    // With an empty name the lookup takes the type from the part's data_type and applies the same
    // fallbacks.
    part.data_type = "x-foo";
    EXPECT_EQ(lookup_attach_type(ATTACH_TYPE, &part, {}), type("foo")) << "the part names it";
}

TEST_F(AttachTypesTest, RedefinitionKeepsEncodingAndBitmapAndTellsWhenAsked) {
    // The file has to exist, since the BITMAP line gives only a bare name that is searched for.
    const std::string icon = dir_.write("gif.bmp", "");
    use("TYPE image/gif \":one %s\" \":two %s\" First\nENCODE image/gif x-uuencode\n"
        "BITMAP image/gif gif.bmp\n",
        "TYPE image/gif \":three %s\" None\n");
    const attach_type_entry* gif = type("image/gif");
    ASSERT_NE(gif, nullptr);
    // A later TYPE line replaces both programs and the description, even with nothing: the
    // description "First" is gone. Encoding and bitmap come from lines of their own and are
    // therefore kept.
    EXPECT_EQ(gif->write_program->command, "three %s");
    EXPECT_FALSE(gif->read_program);
    EXPECT_EQ(gif->description, "");
    EXPECT_EQ(gif->default_encoding, "x-uuencode");
    EXPECT_EQ(gif->bitmap, icon) << "found in the library directory";
    EXPECT_EQ(gui_.rec().printed, "") << "no notice unless warning asks";

    // The first load printed nothing, so text found after this reload comes from the warning
    // setting.
    ASSERT_EQ(set_var("warning", "=", "attach"), 0);
    reload_attach_types();
    EXPECT_NE(gui_.rec().printed.find("image/gif"), std::string::npos) << gui_.rec().printed;
}

TEST_F(AttachTypesTest, SearchPath) {
    const char* env = std::getenv("PATH");
    ASSERT_NE(env, nullptr);
    use("TYPE a/b None None\n");
    // The library's bin directory leads in either case. Without a PATH line the environment's path
    // follows; with PATH lines, as below, those take its place and are joined in file order.
    EXPECT_EQ(attach_types().search_path, dir_.path() + "/bin;" + env);
    use("PATH first\nPATH ;second;\n");
    EXPECT_EQ(attach_types().search_path, dir_.path() + "/bin;first;second");
    // Separators at either end are dropped before joining, so no empty element appears in the
    // path.
    EXPECT_EQ(join_search_paths(";a;", ";b"), "a;b");
    EXPECT_EQ(join_search_paths("", "b;"), "b");
}

TEST_F(AttachTypesTest, AliasesAndExtensions) {
    use("TYPE image/gif None None\nALIAS picture image/gif\nALIAS Picture image/png\n"
        "WINTYPE image/gif gif\nWINTYPE image/gif GIF\nWINTYPE image/gif gif\n"
        "WINTYPE application/x-long-one longext\n");
    EXPECT_EQ(type_alias_target("PICTURE"), "image/png") << "a later ALIAS replaces the value";
    EXPECT_EQ(attach_types().aliases.size(), 1u);
    // The three pairs are gif, GIF and longext. Pairs differing only in case are stored
    // separately, although looking up an extension ignores case.
    EXPECT_EQ(attach_types().wintypes.size(), 3u) << "the same pair once";
    EXPECT_EQ(type_for_extension("Gif"), "image/gif");
    EXPECT_EQ(type_for_extension("exe"), "application/octet-stream");
    // The extension is cut to four characters, so "longext" gives "long".
    EXPECT_EQ(extension_for_type("application/x-long-one"), "long");
    EXPECT_EQ(extension_for_type("image/jpeg"), std::nullopt);

    // An alias that hides a TYPE entry of its own name is told.
    use("TYPE image/png None None\nALIAS image/png image/gif\n");
    EXPECT_NE(gui_.rec().printed.find("ALIAS image/png"), std::string::npos);
}

TEST(ProgramSpec, Checks) {
    struct Case {
        const char* text;
        bool as_coder;
        bool usable;
    };
    // A coder needs a way in and a way out: pipes on both sides, or %s with at most one pipe.
    // Pipes on both sides together with %s are refused, and so is an internal command. A viewer
    // may be internal and takes its input from %s or from a pipe, but not from both.
    const Case cases[] = {
        {"|mimencode -b|", true, true}, {"|uudecode -o %s", true, true},
        {"gzip -dc %s|", true, true},   {"tool %s", true, true},
        {"|tool %s|", true, false},     {"|tool", true, false},
        {"tool|", true, false},         {":cmd %s", true, false},
        {"tool", true, false},          {":folder %s", false, true},
        {"xv %s", false, true},         {"|xv", false, true},
        {"|xv %s", false, false},       {"viewer %s|", false, false},
        {"tool %%s", false, true},
    };
    for (const Case& c : cases) {
        std::optional<program_spec> p = parse_program_text(c.text);
        ASSERT_TRUE(p) << c.text;
        const std::optional<std::string> why = check_program_spec(p, c.as_coder);
        // The check returns the reason for refusal, so an empty result means usable.
        EXPECT_EQ(!why.has_value(), c.usable) << c.text;
        EXPECT_EQ(check_program_spec(p, c.as_coder), why) << "the same answer again: " << c.text;
        // Writing a program back restores the quotes, bars and colon that parsing took off, which
        // saving and loading again rely on.
        EXPECT_EQ(program_text(p), std::string("\"") + c.text + "\"") << "text form";
    }
    // The word None is recognised in any case and with blanks around it.
    std::optional<program_spec> none = parse_program_text(" NONE ");
    EXPECT_FALSE(none);
    EXPECT_TRUE(check_program_spec(none, false)) << "no program is unusable";
    EXPECT_EQ(program_text(none), "None");
    // One program judged for both uses gets each use's answer.
    std::optional<program_spec> p = parse_program_text("xv %s");
    EXPECT_FALSE(check_program_spec(p, false));
    EXPECT_FALSE(check_program_spec(p, true));
    p = parse_program_text("|xv");
    EXPECT_FALSE(check_program_spec(p, false));
    // True means that a reason came back: the program reads from a pipe, but a coder must also
    // deliver output.
    EXPECT_TRUE(check_program_spec(p, true));
}

TEST_F(AttachTypesTest, ListingColumns) {
    use("TYPE image/gif \":folder %s\" None \"GIF image\"\n"
        "TYPE application/x-very-long-name None None\n"
        "TYPE bad/viewer \"x %s|\" None\n"
        "CODE base64 \"|mimencode -b|\" \"|mimencode -b -u|\"\n");
    const std::string types = attach_types_listing(ATTACH_TYPE, false, false);
    // The name is padded to 10 characters and each program to 22, with one blank after each
    // column. The ENCODE line appears although the file has none, because the default encoding is
    // listed too.
    EXPECT_NE(types.find("TYPE image/gif  \":folder %s\"           None                   "
                         "\"GIF image\"\nENCODE image/gif base64\n"),
              std::string::npos)
        << types;
    // Eighteen characters over the ten of the name column, taken from the
    // first program's column, which still holds its text.
    EXPECT_NE(types.find("TYPE application/x-very-long-name None None                   "
                         "\"application/x-very-long-name\"\n"),
              std::string::npos)
        << types;
    EXPECT_EQ(types.find("bad/viewer"), std::string::npos) << "a program failing its check";
    // Without a description the entry's name is shown in its place. The first program text is 16
    // characters long, so 7 blanks follow it.
    EXPECT_EQ(attach_types_listing(ATTACH_CODE, false, false),
              "CODE base64     \"|mimencode -b|\"       \"|mimencode -b -u|\"    \"base64\"\n");
    // The short form gives the names alone.
    EXPECT_EQ(attach_types_listing(ATTACH_CODE, true, false), "base64\n");
    EXPECT_EQ(attach_pairs_listing(false, false), "ALIAS text text/plain\n");
}

// Load, list, save, load: the same listing, from the library's own file and
// a file of the user's with every keyword.
TEST_F(AttachTypesTest, SaveAndReadBackGiveTheSameLists) {
    const std::string lib = ScratchDir::read(std::string(OV_SOURCE_LIB_DIR) + "/attach.typ");
    ASSERT_FALSE(lib.empty());
    dir_.write("icon.bmp", "");
    // The second text uses each keyword at least once, including a type that has only ENCODE and
    // BITMAP lines.
    use(lib,
        "PATH /opt/tools\nTYPE image/x-mine \"|show\" None \"Mine\"\nENCODE image/x-mine "
        "x-uuencode\n"
        "BITMAP image/x-mine icon.bmp\nENCODE application/x-none none\n"
        "BITMAP application/x-none icon.bmp\nALIAS mine image/x-mine\n"
        "WINTYPE image/x-mine mine\nCODE x-gzip \"gzip -c %s|\" \"|gzip -dc|\"\n");
    // Joins every list and the search path into one text, so a single comparison shows whether
    // anything was lost on the way.
    auto listing = [] {
        return attach_types_listing(ATTACH_TYPE, false, false) +
               attach_types_listing(ATTACH_CODE, false, false) +
               attach_pairs_listing(false, false) + attach_pairs_listing(true, false) +
               attach_types().search_path + "\n";
    };
    const std::string before = listing();
    ASSERT_NE(before.find("image/x-mine"), std::string::npos);
    const std::string saved = dir_.path() + "/saved.typ";
    ASSERT_EQ(save_attach_types(saved), 1);
    const std::string text = ScratchDir::read(saved);
    EXPECT_NE(text.find("ENCODE\tapplication/x-none\tnone\nBITMAP\tapplication/x-none\t"),
              std::string::npos)
        << "a type without programs keeps its ENCODE and BITMAP lines\n"
        << text;
    EXPECT_EQ(text.find("TYPE\tapplication/x-none"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\nDEFAULT base64\n"));

    // The user's file must be out of the way before the reload. Read again on top of the saved
    // file, it would hide entries that saving had lost.
    ASSERT_EQ(unset_var(OptionListId::set_options, "attach_types"), 1);
    init_state().attach_types_path = saved;
    reload_attach_types();
    EXPECT_EQ(listing(), before);
}

TEST_F(AttachTypesTest, SavingAskedAndRefused) {
    use("TYPE bad/viewer \"x %s|\" None\n");
    const std::string saved = dir_.write("exists.typ", "old");
    // The reader is a plain function pointer, so its lambda cannot capture anything. A static
    // variable lets the test change the answer between calls.
    static const char* answer = "no";
    const line_reader_fn before = msgout_set_line_reader([](const char*, std::string& line) {
        line = answer;
        return true;
    });
    EXPECT_EQ(save_attach_types(saved), -1);
    EXPECT_EQ(ScratchDir::read(saved), "old") << "kept unless the user agrees";
    // A refused overwrite and an unusable path give the same result, -1.
    EXPECT_EQ(save_attach_types(dir_.path()), -1) << "a directory";
    answer = "yes";
    EXPECT_EQ(save_attach_types(saved), 1);
    // The reader is shared by the whole program, so the former one is put back.
    msgout_set_line_reader(before);
    // An entry whose program fails its check is left out of the saved file, and the user is told
    // why.
    EXPECT_EQ(ScratchDir::read(saved).find("bad/viewer\t"), std::string::npos);
    EXPECT_NE(gui_.rec().printed.find("bad/viewer: "), std::string::npos) << "its reason told";
}

TEST_F(AttachTypesTest, EveryLoadIsAnnounced) {
    static int calls = 0;
    // The static counter outlives one run of the test, so it is reset for a repeated run.
    calls = 0;
    callback_record* r = add_callback(
        "", CB_ATTACH_TYPES,
        [](void*, callback_event*) {
            ++calls;
            return 0;
        },
        nullptr);
    use("TYPE a/b None None\n");
    (void)lookup_attach_type(-1, nullptr, {});
    // One call comes from the reload in use, the other from the lookup with type -1, which loads
    // the files again.
    EXPECT_EQ(calls, 2);
    remove_callback(r);
}

TEST_F(AttachTypesTest, TheMimeCodeSeesTheAliases) {
    use("TYPE image/gif None None\nALIAS gif image/gif\n");
    // The MIME code reaches the alias list through hooks, which have to be installed before the
    // calls below.
    install_attach_types_hooks();
    EXPECT_EQ(resolve_type_alias("GIF"), "image/gif");
    // Parameters after the semicolon are ignored, and the alias is resolved before the type is
    // looked up.
    EXPECT_TRUE(content_type_known("gif; name=x"));
    EXPECT_FALSE(content_type_known("nothing/known"));
}

}  // namespace
