/*
 * Checks how header lines and the items of an Encoding: header become attachment records, and how
 * those records are looked up, linked and freed. Parsing starts from an empty pointer: the first
 * line that stores something makes the record, and later lines fill or overwrite it. Other tests
 * check the header table itself, the ring in which records are linked, and which temporary files
 * go with their records. Records made with new belong to the test until they are appended or
 * freed, so lists end in free_attach_list.
 */
#include "msgs/mime/attach_rec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "msgs/mime/mime_types.h"
#include "support/outside_tool.h"

namespace {

// The header lines of one part, as the folder loader hands them over.
std::unique_ptr<attach_rec> read_headers(const std::vector<std::string>& lines) {
    // One pointer is handed to every call, so the record made by the first storing line also
    // receives the later ones. Lines that store nothing would leave it null, and callers must
    // check before using it.
    std::unique_ptr<attach_rec> rec;
    for (const std::string& l : lines) (void)parse_attach_header(l, rec);
    return rec;
}

// Each row names a header line and the one field it must reach, given as a pointer to member, so a
// new header needs only a new row.
TEST(AttachRec, EveryStoringRowFillsItsField) {
    const struct {
        const char* line;
        // One of the two member pointers is null in each row. The value column that belongs to the
        // null one is a filler and is not compared.
        attach_text attach_rec::*text;
        int64_t attach_rec::*number;
        const char* text_value;
        int64_t number_value;
    } cases[] = {
        {"X-Ov-Content-Name:  report.txt \t", &attach_rec::content_name, nullptr, "report.txt", 0},
        {"X-Ov-Content-Type: text", &attach_rec::type, nullptr, "text", 0},
        {"X-Ov-Content-Length: 1234", nullptr, &attach_rec::length, "", 1234},
        {"X-Ov-Content-Abstract: =?utf-8?q?a?=", &attach_rec::description, nullptr,
         "=?utf-8?q?a?=", 0},
        {"X-Ov-Data-Type: image/gif", &attach_rec::data_type, nullptr, "image/gif", 0},
        {"X-Ov-Encoding-Algorithm: base64", &attach_rec::encoding, nullptr, "base64", 0},
        {"X-Ov-Decoding-Hint: hint", &attach_rec::decoding_hint, nullptr, "hint", 0},
        {"X-Ov-Target-Program: viewer", &attach_rec::data_type, nullptr, "viewer", 0},
        {"content-type: text/plain; charset=x", &attach_rec::content_type, nullptr,
         "text/plain; charset=x", 0},
        {"Content-Length: about 77 bytes, 12", nullptr, &attach_rec::length, "", 77},
        {"Content-Lines: 5", nullptr, &attach_rec::lines, "", 5},
        {"X-LINES:\t9", nullptr, &attach_rec::lines, "", 9},
        {"X-Sun-Data-Type: text", &attach_rec::data_type, nullptr, "text", 0},
        {"X-Sun-Data-Name: a.c", &attach_rec::content_name, nullptr, "a.c", 0},
        {"X-Sun-Data-Description: source", &attach_rec::description, nullptr, "source", 0},
        {"X-Sun-Data-Encoding-Info: uuencode", &attach_rec::encoding, nullptr, "uuencode", 0},
        {"X-Sun-Encoding-Info: compress", &attach_rec::encoding, nullptr, "compress", 0},
        {"X-Sun-Content-Length: 99", nullptr, &attach_rec::length, "", 99},
        {"X-Sun-Content-Lines: 3", nullptr, &attach_rec::lines, "", 3},
        {"Content-Transfer-Encoding: BASE64 ", &attach_rec::transfer_encoding, nullptr, "BASE64",
         0},
        {"MIME-Version: 1.0", &attach_rec::mime_version, nullptr, "1.0", 0},
        {"Content-Description: a picture", &attach_rec::description, nullptr, "a picture", 0},
        {"Content-ID: <id@host>", &attach_rec::content_id, nullptr, "<id@host>", 0},
        {"Content-Disposition: attachment; filename=a.gz", &attach_rec::disposition, nullptr,
         "attachment; filename=a.gz", 0},
        {"Content-Length: none", nullptr, &attach_rec::length, "", 0},
        {"Content-Length: 99999999999999999999999", nullptr, &attach_rec::length, "", INT64_MAX},
        {"Content-Length:", nullptr, &attach_rec::length, "", 0},
    };
    for (const auto& c : cases) {
        // A fresh null pointer for each row proves that this header alone makes the record and
        // that no value is left from the row before.
        std::unique_ptr<attach_rec> rec;
        ASSERT_TRUE(parse_attach_header(c.line, rec)) << c.line;
        // The record is dereferenced below, so a null one has to end the test here.
        ASSERT_TRUE(rec) << c.line;
        if (c.text) {
            EXPECT_EQ((*rec).*(c.text), c.text_value) << c.line;
        }
        // The first run of digits counts, so "about 77 bytes, 12" gives 77 and the 12 is ignored.
        // Text without digits and an empty value both give 0 but still make a record, and a number
        // too large for the field stops at INT64_MAX instead of wrapping.
        if (c.number) {
            EXPECT_EQ((*rec).*(c.number), c.number_value) << c.line;
        }
    }
}

// False means that nothing was stored, and then no record may be made. This holds for foreign
// headers, for headers the table knows but does not store, such as X-Sun-Data-File, for a misspelt
// name and for a name without its colon. An Encoding: line also gives false here; its items are
// read by parse_encoding_item.
TEST(AttachRec, LinesThatStoreNothing) {
    for (const char* line :
         {"Subject: hi", "X-Sun-Data-File: /tmp/x", "X-Sun-Text-Type: text",
          "X-Sun-Reference-File: f", "Encoding: 12 text", "", "Content-Typ: x", "Content-Type"}) {
        std::unique_ptr<attach_rec> rec;
        EXPECT_FALSE(parse_attach_header(line, rec)) << line;
        EXPECT_FALSE(rec) << line;
    }
    // An existing record is left as it was.
    std::unique_ptr<attach_rec> rec = std::make_unique<attach_rec>();
    rec->description = "kept";
    EXPECT_FALSE(parse_attach_header("X-Sun-Data-File: x", rec));
    EXPECT_EQ(rec->description, "kept");
}

// X-Lines and Content-Lines write the same field, so the order of the lines decides and not the
// name of the header: 10 then 20 leaves 20, and the reverse leaves 10.
TEST(AttachRec, LaterHeadersWin) {
    auto rec = read_headers(
        {"X-Lines: 10", "Content-Lines: 20", "Content-Type: a/b", "Content-Type: c/d"});
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->lines, 20);
    EXPECT_EQ(rec->content_type, "c/d");
    rec = read_headers({"Content-Lines: 20", "X-Lines: 10"});
    EXPECT_EQ(rec->lines, 10);
}

TEST(AttachRec, DescriptionsAreDecodedOnlyUnderContentDescription) {
    // The substitute decoder answers only to the text with its trailing blank and returns a
    // trailing blank too. The expected "caf\xe9" therefore proves that the value is decoded first
    // and trimmed afterwards; trimming first would leave the encoded word unchanged.
    mime_hooks().decode_header_value = [](std::string_view v) {
        return v == "=?iso-8859-1?q?caf=E9?= " ? std::string("caf\xe9 ") : std::string(v);
    };
    auto rec = read_headers({"Content-Description: =?iso-8859-1?q?caf=E9?= "});
    EXPECT_EQ(rec->description, "caf\xe9");
    // The same value under another header that fills description stays encoded and only loses its
    // trailing blank.
    rec = read_headers({"X-Ov-Content-Abstract: =?iso-8859-1?q?caf=E9?= "});
    EXPECT_EQ(rec->description, "=?iso-8859-1?q?caf=E9?=");
}

TEST(AttachRec, FindingHeaders) {
    const attach_header_row* row = find_attach_header("X-Sun-Data-File:", true);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->header, "X-Sun-Data-File:");
    // The row exists, as the lookup above shows, but without match_all a header that stores
    // nothing is reported as not found.
    EXPECT_EQ(find_attach_header("X-Sun-Data-File: x", false), nullptr);
    // With match_all the text is a leading part of a header name.
    row = find_attach_header("content-t", true);
    ASSERT_NE(row, nullptr);
    // Content-Transfer-Encoding begins with the same letters, so this also pins which of the two
    // headers wins for an ambiguous beginning. Case does not matter.
    EXPECT_EQ(row->header, "Content-Type:");
    row = find_attach_header("Encoding:", true);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->action, AttachAction::rfc1154);
    EXPECT_EQ(find_attach_header("Encoding: 1 text", false), nullptr);
    // Empty text would be a leading part of every header name, so it has to be refused explicitly
    // in both modes.
    EXPECT_EQ(find_attach_header("", true), nullptr);
    EXPECT_EQ(find_attach_header("", false), nullptr);
    EXPECT_EQ(find_attach_header("Subject:", true), nullptr);
    // Adding or removing a table row means changing this number as well.
    EXPECT_EQ(attach_header_count, 28u);
    // Rules for every row: the name ends in its colon, at most one target field is set, and
    // looking up the full name returns that very row. The comparison of addresses would fail if an
    // earlier row with the same name hid a later one.
    for (std::size_t i = 0; i < attach_header_count; ++i) {
        const attach_header_row& r = attach_header_table[i];
        EXPECT_EQ(r.header.back(), ':');
        EXPECT_FALSE(r.text_field && r.number_field);
        EXPECT_EQ(find_attach_header(r.header, true), &r) << r.header;
    }
}

// An item is an optional line count, a type, an encoding and a description, ended by a comma. In
// "40 binary compressed backup copy" the count is 40, the type binary, the encoding compressed,
// and all remaining words form the description. Without a leading number the count is 0 and the
// first word is the type.
TEST(AttachRec, Rfc1154Items) {
    const struct {
        const char* text;
        int64_t lines;
        const char* type;
        const char* encoding;
        const char* description;
        const char* rest;
    } cases[] = {
        {"0 text", 0, "text", "", "", ""},
        {"text", 0, "text", "", "", ""},
        {"7 text signature", 7, "text", "", "signature", ""},
        {"40 binary compressed backup copy", 40, "binary", "compressed", "backup copy", ""},
        {"12 text, 230 uuencode", 12, "text", "", "", "230 uuencode"},
        {"  12\t\ttext  x ,\t 3 t", 12, "text", "x", "", "3 t"},
        {"007 text", 7, "text", "", "", ""},
        {"5", 5, "", "", "", ""},
        {"12 text,", 12, "text", "", "", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<attach_rec> rec;
        std::optional<std::string_view> rest = parse_encoding_item(c.text, rec);
        ASSERT_TRUE(rec) << c.text;
        ASSERT_TRUE(rest) << c.text;
        // The rest starts after the comma with its blanks skipped, so "12 text, 230 uuencode"
        // leaves "230 uuencode", ready for the next call. When nothing follows, the rest is empty
        // but still present.
        EXPECT_EQ(*rest, c.rest) << c.text;
        EXPECT_EQ(rec->lines, c.lines) << c.text;
        EXPECT_EQ(rec->type, c.type) << c.text;
        EXPECT_EQ(rec->encoding, c.encoding) << c.text;
        EXPECT_EQ(rec->description, c.description) << c.text;
    }
    // With no word before the comma or the end there is no item, and the result is nullopt. This
    // differs from "12 text,", which gives an empty rest.
    for (const char* none : {"", "  \t", ", 12 text"}) {
        std::unique_ptr<attach_rec> rec;
        EXPECT_FALSE(parse_encoding_item(none, rec)) << none;
        EXPECT_TRUE(rec) << none;  // made all the same
    }
}

// Positions in attach_nth count from 1, and the list is a ring: the record after the last is the
// head, and the one before the head is the last.
TEST(AttachRec, ListsAndNames) {
    attach_rec* list = nullptr;
    for (const char* p : {"/a", "/b", ""}) {
        auto* a = new attach_rec;
        attach_set_name(*a, p);
        attach_append(list, a);
    }
    EXPECT_EQ(link_count(list), 3u);
    EXPECT_STREQ(attach_nth(list, 2)->name, "/b");
    // Setting an empty name leaves the name pointer null, not pointing to an empty string.
    EXPECT_EQ(attach_nth(list, 3)->name, nullptr);
    EXPECT_EQ(attach_nth(list, 4), nullptr);
    EXPECT_EQ(attach_next(attach_nth(list, 3)), list);
    EXPECT_EQ(attach_prev(list), attach_nth(list, 3));
    // A name can be set again on a linked record, and the new one may be much longer than the old.
    attach_set_name(*list, std::string(100, 'x'));
    EXPECT_EQ(std::string(list->name), std::string(100, 'x'));
    free_attach_list(list, true);
    EXPECT_EQ(list, nullptr);
}

// A file is removed only if the caller asks for it, the record carries AF_TEMPORARY and the name
// is an absolute path. Each file here but "own" misses one of these conditions and must survive.
TEST(AttachRec, TemporaryFilesGoOnlyWhenAsked) {
    ScratchDir dir;
    const std::string kept = dir.write("kept", "x");
    const std::string own = dir.write("own", "x");
    const std::string foreign = dir.write("foreign", "x");
    const std::string relative = dir.write("relative", "x");
    // With a null buffer getcwd allocates the result itself, so it is released with free at the
    // end.
    char* was = getcwd(nullptr, 0);
    ASSERT_NE(was, nullptr);
    // The bare name "relative" must lead to the file just written. From another directory that
    // file would survive in any case, and the check would prove nothing.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    auto make = [](const std::string& path, uint32_t flags) {
        auto* a = new attach_rec;
        attach_set_name(*a, path);
        a->flags = flags;
        return a;
    };
    // Flagged as temporary, but the caller passes false, so only the record goes.
    free_attach(make(kept, AF_TEMPORARY), false);
    EXPECT_EQ(access(kept.c_str(), F_OK), 0);

    attach_rec* list = nullptr;
    attach_append(list, make(own, AF_TEMPORARY | AF_NAME_MADE_UP));
    attach_append(list, make(foreign, AF_NAME_MADE_UP));
    attach_append(list, make("relative", AF_TEMPORARY));
    free_attach_list(list, true);
    EXPECT_NE(access(own.c_str(), F_OK), 0);
    EXPECT_EQ(access(foreign.c_str(), F_OK), 0);
    EXPECT_EQ(access(relative.c_str(), F_OK), 0);
    free_attach(nullptr, true);
    // The working directory belongs to the whole process, so it is put back for the tests that run
    // later.
    EXPECT_EQ(chdir(was), 0);
    free(was);
}

// The loader fills a message's own record, already at the head of its part
// list, through a plain pointer; a new part's record is made on its first
// part header and belongs to the loader until it is appended.
TEST(AttachRec, FillingRecordsThroughPlainPointers) {
    attach_rec* list = nullptr;
    attach_rec* own = new attach_rec;
    attach_append(list, own);
    // The parser takes the pointer by reference and could replace it. An existing record must be
    // filled in place, because the list already links to it.
    attach_rec* current = own;
    EXPECT_TRUE(parse_attach_header("Content-Type: multipart/mixed; boundary=b", current));
    EXPECT_EQ(current, own);
    EXPECT_EQ(own->content_type, "multipart/mixed; boundary=b");

    current = nullptr;
    EXPECT_FALSE(parse_attach_header("Subject: x", current));
    EXPECT_EQ(current, nullptr);
    // Only now is a record made, and it is not yet in any list; the append below hands it over, so
    // that free_attach_list releases it with the others.
    EXPECT_TRUE(parse_attach_header("Content-Length: 12", current));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->length, 12);
    attach_append(list, current);

    attach_rec* item = nullptr;
    std::optional<std::string_view> rest = parse_encoding_item("3 text, 4 uuencode", item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->lines, 3);
    EXPECT_EQ(rest, "4 uuencode");
    attach_append(list, item);
    EXPECT_EQ(link_count(list), 3u);
    free_attach_list(list, false);
}

}  // namespace
