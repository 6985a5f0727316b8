/*
 * Turns a composition's edit file into the text plus its attachments, and appends a signature and
 * a fortune to a stream. write_attachments first scans the text and may swap the edit file for a
 * quoted-printable one, and only then fixes the offset where the parts begin. For each attached
 * file it settles type, charset and encoding in the attach_rec, and the header and data writers
 * read those fields back, so the settling has to come first. The Sun layout takes its own path
 * through write_sun_part, which settles and writes in one go. add_signature stands apart: it picks
 * its text from shell variables and shares only the small output helpers with the rest.
 */
#include "msgs/compose/outgoing_parts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "compat/process.h"
#include "compat/runtime.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/aliases.h"
#include "msgs/addr/msgid.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/header_list.h"
#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/encode/uucode.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/coder_prog.h"
#include "msgs/mime/content_scan.h"
#include "msgs/mime/header_words.h"
#include "msgs/mime/mime_types.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"

namespace {

// Folds A to Z only, whatever the locale, which is what type and encoding names in a mail header
// need; bytes above 0x7f pass unchanged.
std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr size_t block_size = 1 << 16;

// An empty view counts as success without calling fwrite, so a coder that has produced nothing yet
// for a block is not taken for a failed write.
bool put(FILE* fp, std::string_view bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
}

// An empty encoding and the word "none" in either case mean the same here; code that tests for an
// encoding should go through this and not compare strings itself.
bool is_none(std::string_view encoding) {
    return encoding.empty() || ci_equal(encoding, "none");
}

// Without a slash the whole path is the name; a path that ends in a slash gives an empty name.
std::string base_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A parameter value as RFC 2045 and RFC 2231 want it: a token as it is,
// printable US-ASCII in a quoted string, anything else as
// name*=utf-8''%XX.. in continuation pieces that keep lines short.
std::string format_param(std::string_view name, std::string_view value) {
    // An empty value is not a token, so it starts as not plain but still ascii and comes out as
    // name="" in the quoted form.
    bool plain = !value.empty();
    bool ascii = true;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7e) ascii = false;
        // The space and the characters listed here end a token, so a value holding one of them has
        // to be quoted. "report.txt" stays bare, while "my report.txt" goes in quotes.
        if (c <= 0x20 || c > 0x7e || std::strchr("()<>@,;:\\\"/[]?=", c)) plain = false;
    }
    // A long value is cut into RFC 2231 pieces, so no header line grows
    // past what mail may carry.
    if (value.size() > 200) plain = ascii = false;
    if (plain) return ";\n\t" + std::string(name) + "=" + std::string(value);
    if (ascii) {
        std::string out = ";\n\t" + std::string(name) + "=\"";
        for (const char c : value) {
            // Inside a quoted string a quote or a backslash would be read as syntax, so each gets
            // a backslash before it: a"b becomes a\"b.
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    // There is at least one piece from the start, so pieces.back() is valid for the first byte.
    // The bytes are escaped as they stand and labelled utf-8; nothing is converted here.
    std::vector<std::string> pieces(1);
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        std::string enc;
        if (c > 0x20 && c < 0x7f && !std::strchr("*'%()<>@,;:\\\"/[]?=", c)) {
            enc = static_cast<char>(c);
        } else {
            // The high four bits give the first digit and the low four the second: byte 0xC3
            // becomes %C3. A name made of C3 A9 and ".txt" thus ends as %C3%A9.txt.
            enc = {'%', hex[c >> 4], hex[c & 15]};
        }
        // An escape is added whole, so a %XX is never cut between two pieces, and a piece holds at
        // most 48 characters. With 47 already in it, a three-character escape opens the next
        // piece.
        if (pieces.back().size() + enc.size() > 48) pieces.emplace_back();
        pieces.back() += enc;
    }
    std::string out;
    // A single piece needs no number. With more, each is numbered from 0 and only piece 0 names
    // the charset: 201 plain letters make five pieces, *0* to *4*, the last with 9 letters.
    if (pieces.size() == 1) return ";\n\t" + std::string(name) + "*=utf-8''" + pieces[0];
    for (size_t i = 0; i < pieces.size(); ++i)
        out += ";\n\t" + std::string(name) + "*" + std::to_string(i) + "*=" +
               (i == 0 ? "utf-8''" : "") + pieces[i];
    return out;
}

// A header line of the part's own: the lines of `text` joined into one
// value, written as the header list writes a header (encoded words where
// it holds 8-bit text, folded to short lines), its line end included.
std::string header_line(std::string_view name, std::string_view text) {
    std::string joined;
    // Line ends are held back until a further character arrives, so leading and trailing ones
    // vanish and a run of them counts once. "a", two line ends and "b" become "a", one line end, a
    // tab and "b"; the tab makes the second line a continuation and not a header of its own.
    bool new_line = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            new_line = true;
            continue;
        }
        if (new_line && !joined.empty()) joined += "\n\t";
        new_line = false;
        joined += c;
    }
    return header_text(new_header(name, joined), false);
}

// The charset a text part is labelled with: its parameter when given
// (the caller's choice), else what its bytes are in.
void settle_text_charset(attach_rec& part, const ContentScan& scan) {
    if (mime_type_primary(part.type_code) != MP_TEXT) return;
    const std::string* given = mime_param_get("charset", part.params);
    // A given charset is kept, with one exception: us-ascii cannot be true of a file with 8-bit
    // bytes, so that label is replaced by what the scan found.
    if (given && !(scan.eight_bit && ci_equal(*given, "us-ascii"))) return;
    const std::string charset = text_charset(scan);
    if (given) {
        // The list is rebuilt without its charset entry before the new one is added, so the header
        // carries one charset parameter and not two; the other parameters keep their order.
        mime_params fresh;
        for (const mime_param& p : part.params.pairs)
            if (p.name != "charset") mime_param_add(fresh, p.name, p.value);
        mime_params_copy(part.params, fresh);
    }
    mime_param_add(part.params, "charset", charset);
    part.charset_code = mime_charset_code(charset);
}

// The encoding a part goes in when it names none: none for 7-bit text
// that fits a line; quoted-printable for other text; base64 for the rest.
std::string needed_encoding(const attach_rec& part, const ContentScan& scan) {
    const bool text = mime_type_primary(part.type_code) == MP_TEXT;
    // Clean means the bytes can go unencoded over a 7-bit path: no 8-bit bytes, no low control
    // bytes, and lines that fit the transport.
    const bool clean = !scan.eight_bit && !scan.low_control && fits_8bit_transport(scan);
    // A text type alone is not enough for quoted-printable; the bytes must also look like text. A
    // text/plain file with accented letters goes quoted-printable, one whose bytes are not text
    // goes on to the default at the end, and a non-text type with clean text content needs no
    // encoding.
    if (text && is_text_content(scan)) return clean ? "none" : "quoted-printable";
    if (clean && is_text_content(scan)) return "none";
    return attach_default_encoding;
}

// Encodes the file through a built-in block coder.
bool encode_file(FILE* in, FILE* out, std::string_view encoding, const std::string& name,
                 int& err) {
    // Reading starts at the current position of `in`, which encode_body relies on to skip the
    // headers. `out` is not flushed here, so a caller that needs to know the data was written must
    // flush it.
    std::string buf(block_size, '\0');
    std::string coded;
    // The coder states live across blocks because a block need not end on a unit of the code:
    // 65536 bytes are 21845 groups of three and one byte over, which base64 has to carry into the
    // next block.
    base64_encode_state b64;
    qp_encode_state qp;
    uu_encode_state uu;
    uu.name = name;
    const bool is_b64 = ci_equal(encoding, "base64");
    const bool is_qp = ci_equal(encoding, "quoted-printable");
    bool ends_line = true;
    auto code = [&](std::string_view block) {
        coded.clear();
        // Anything that is neither base64 nor quoted-printable is coded as uuencode, so the choice
        // of a name this function can handle is the caller's duty.
        if (is_b64)
            (void)base64_encode_block(block, coded, "\n", b64);
        else if (is_qp)
            (void)qp_encode_block(block, coded, "\n", qp);
        else
            (void)uu_encode_block(block, coded, "\n", uu);
        // A block may yield no output while the coder holds bytes back; the last byte really
        // written then still decides whether the line is ended.
        if (!coded.empty()) ends_line = coded.back() == '\n';
        return put(out, coded);
    };
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
        if (!code(std::string_view(buf.data(), n))) {
            err = errno;
            return false;
        }
    if (std::ferror(in)) {
        err = errno;
        return false;
    }
    // The empty block tells the coder that the input is over, so it writes out what it still
    // holds. Afterwards a line end is added if the output lacks one, since a boundary line or the
    // next header has to start on a fresh line.
    if (!code({}) || (!ends_line && !put(out, "\n"))) {
        err = errno;
        return false;
    }
    return true;
}

// The names encode_file can handle itself. Both spellings of uuencode are accepted, in either
// case.
bool builtin_encoding(std::string_view encoding) {
    return ci_equal(encoding, "base64") || ci_equal(encoding, "quoted-printable") ||
           ci_equal(encoding, "x-uuencode") || ci_equal(encoding, "uuencode");
}

// Runs an encoder program: its words with "%s" standing for the file (or
// the file on its standard input), its standard output into a temporary
// file, which is then copied to `out`.
bool run_encoder(coder_run& run, const std::string& path, FILE* out) {
    std::vector<std::string> argv;
    for (const Word& w : run.words) {
        std::string word(w);
        // The search goes on behind the inserted path, so a file name that itself contains "%s" is
        // not replaced again, which would otherwise never end.
        for (size_t at = word.find("%s"); at != std::string::npos; at = word.find("%s", at + path.size()))
            word.replace(at, 2, path);
        argv.push_back(word);
    }
    // The program writes to a temporary file and not straight to `out`, so output from a run that
    // fails never reaches the message.
    std::optional<TmpFile> result = open_tmp_file("enc");
    if (!result) return false;
    unique_file input;
    run_options opts;
    // A program whose words do not name the file gets it on standard input; if it cannot be
    // opened, the early return leaves `out` untouched.
    if (run.input_pipe || !run.needs_file) {
        input.reset(std::fopen(path.c_str(), "rb"));
        if (!input) return false;
        opts.stdin_fd = fileno(input.get());
    }
    opts.stdout_fd = fileno(result->file.get());
    const run_result r = run_program(argv, opts);
    // Success takes all three: the program started, ended by itself and not by a signal, and
    // returned 0.
    bool ok = r.started && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
    if (ok) {
        // The child wrote through the same open file and so moved its offset to the end; without
        // going back the copy would read nothing.
        std::rewind(result->file.get());
        std::string buf(block_size, '\0');
        size_t n = 0;
        while (ok && (n = std::fread(buf.data(), 1, buf.size(), result->file.get())) > 0)
            ok = put(out, std::string_view(buf.data(), n));
    }
    result->file.reset();
    (void)remove_tmp_file(result->name);
    return ok;
}

// The text of the edit file from header_len encoded quoted-printable into
// a new edit file, which takes the old one's place.
int encode_body(Composition& comp, const ContentScan& scan) {
    if (!comp.edit_stream) {
        error_message(MSG_FATAL, CATMSG(24341));
        return -1;
    }
    std::optional<TmpFile> tmp = open_tmp_file("ed");
    if (!tmp) return -1;
    FILE* edit = comp.edit_stream.get();
    int err = 0;
    // The new file is written, flushed and synced in full before the old one is touched, so a
    // failure at any of these steps leaves the composition with its old edit file.
    bool ok = std::fflush(edit) == 0 && ::fseeko(edit, comp.header_len, SEEK_SET) == 0 &&
              encode_file(edit, tmp->file.get(), "quoted-printable", comp.edit_file, err) &&
              std::fflush(tmp->file.get()) == 0 && ::fsync(fileno(tmp->file.get())) == 0;
    if (!ok) {
        error_message(MSG_SYS_ERROR, CATMSG(23567), tmp->name.c_str());
        tmp->file.reset();
        (void)remove_tmp_file(tmp->name);
        return -1;
    }
    (void)close_edit_file(comp);
    (void)remove_tmp_file(comp.edit_file);
    // The name changes only after the old file has been closed and removed under it; set earlier,
    // the removal would hit the new file.
    comp.edit_file = tmp->name;
    comp.edit_stream = std::move(tmp->file);
    // Only the text from header_len on was copied, so the new file starts with the text. The
    // offset goes to 0 and the edit-headers flag is cleared to match; code that kept the old
    // header_len must read it again.
    comp.header_len = 0;
    comp.comp_flags &= ~CF_EDIT_HEADERS;
    comp.comp_flags2 |= CF2_BODY_QUOTED_PRINTABLE;
    // The charset comes from the scan of the original bytes, as the file itself now holds nothing
    // but the encoded form.
    comp.body_charset = text_charset(scan);
    return 0;
}

// The scan of the text: the edit file from header_len.
ContentScan scan_body(Composition& comp) {
    ContentScan scan;
    FILE* edit = comp.edit_stream.get();
    // Flushing puts text still in the buffer into the file, and the seek is also what C requires
    // between writing and reading on one stream.
    if (!edit || std::fflush(edit) != 0 || ::fseeko(edit, comp.header_len, SEEK_SET) != 0)
        return scan;
    std::string buf(block_size, '\0');
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), edit)) > 0)
        scan_block(scan, std::string_view(buf.data(), n));
    scan_finish(scan);
    // Set last, from the state of the stream after the whole pass; write_attachments does not
    // encode a text that could not be read to its end.
    scan.readable = !std::ferror(edit);
    return scan;
}

// Counts line ends, so a last line without one is not counted: "a", a line end and "b" give 1. It
// reads from the current position and leaves the stream at its end, which is why the caller
// rewinds before and after.
int64_t count_lines(FILE* in) {
    std::string buf(block_size, '\0');
    int64_t lines = 0;
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
        for (size_t i = 0; i < n; ++i) lines += buf[i] == '\n';
    return lines;
}

// One part in the Sun layout.
int write_sun_part(attach_rec& part, FILE* out) {
    const std::string path(part.path.view());
    const ContentScan scan = scan_file(path);
    if (!scan.readable) {
        error_message(MSG_SYS_ERROR, CATMSG(24376), path.c_str());
        return -1;
    }
    // The encoding has to be settled before anything is counted, because the line count in the
    // header is that of the data as written, not of the file on disk.
    if (is_none(part.encoding.view()) && (scan.eight_bit || scan.low_control))
        part.encoding = attach_default_encoding;
    part.lines = 0;
    // The header with its line count stands before the data, so encoded data first goes to a
    // temporary file where it can be counted.
    std::optional<TmpFile> coded;
    FILE* data = nullptr;
    unique_file raw;
    if (!is_none(part.encoding.view())) {
        coded = open_tmp_file("ed");
        if (!coded) {
            error_message(MSG_SYS_ERROR, CATMSG(24373));
            return -1;
        }
        raw.reset(std::fopen(path.c_str(), "rb"));
        int err = 0;
        // Only the built-in coders are run for this layout; any other encoding ends in the error
        // below and fails the part.
        if (!raw || !builtin_encoding(part.encoding.view()) ||
            !encode_file(raw.get(), coded->file.get(), part.encoding.view(), base_name(path), err) ||
            std::fflush(coded->file.get()) != 0) {
            error_message(MSG_SYS_ERROR, CATMSG(24374), path.c_str());
            coded->file.reset();
            (void)remove_tmp_file(coded->name);
            return -1;
        }
        data = coded->file.get();
    } else {
        raw.reset(std::fopen(path.c_str(), "rb"));
        if (!raw) {
            error_message(MSG_SYS_ERROR, CATMSG(24376), path.c_str());
            return -1;
        }
        data = raw.get();
    }
    std::rewind(data);
    part.lines = count_lines(data);
    std::rewind(data);
    // A temporary file's own name would mean nothing to the reader, so its content_name is left as
    // the record has it.
    if (!(part.flags & AF_TEMPORARY)) part.content_name = base_name(path);
    std::string head = "----------\n";
    if (!part.content_name.empty())
        head += header_line("X-Sun-Data-Name", part.content_name.view());
    head += "X-Sun-Content-Lines: " + std::to_string(part.lines) + "\n";
    if (!part.data_type.empty())
        head += "X-Sun-Data-Type: " +
                (ci_equal(part.data_type.view(), "none") ? std::string("default")
                                                         : std::string(part.data_type.view())) +
                "\n";
    if (!part.description.empty())
        head += header_line("X-Sun-Data-Description", part.description.view());
    // Encoding and charset lines exclude each other: the charset is named only when the data goes
    // unencoded and its code is one of the table entries above 2.
    if (!is_none(part.encoding.view()))
        head += "X-Sun-Encoding-Info: " + std::string(part.encoding.view()) + "\n";
    else if (part.charset_code > 2)
        head += "X-Sun-Charset: " + std::string(mime_charset_names[part.charset_code]) + "\n";
    if (!part.decoding_hint.empty() && !ci_equal(part.decoding_hint.view(), "none"))
        head += "X-Ov-Decoding-Hint: " + std::string(part.decoding_hint.view()) + "\n";
    head += "\n";
    bool ok = put(out, head);
    std::string buf(block_size, '\0');
    size_t n = 0;
    while (ok && (n = std::fread(buf.data(), 1, buf.size(), data)) > 0)
        ok = put(out, std::string_view(buf.data(), n));
    // fread gives 0 at the end and on an error alike, so the stream is asked which it was.
    ok = ok && !std::ferror(data);
    if (coded) {
        coded->file.reset();
        (void)remove_tmp_file(coded->name);
    }
    if (!ok) {
        error_message(MSG_SYS_ERROR, CATMSG(24377), path.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

int write_mime_part_header(attach_rec& part, std::string_view boundary, FILE* out) {
    // The line end in front of the dashes belongs to the boundary and not to the part before it,
    // so the preceding data must bring its own last line end.
    std::string h = "\n--" + std::string(boundary) + "\n";
    // A made-up name is not passed on: it appears neither in its own header, nor as the name
    // parameter, nor as a filename.
    const bool named = !(part.flags & AF_NAME_MADE_UP) && !part.content_name.empty();
    if (named)
        h += header_line("X-Ov-Content-Name", part.content_name.view());
    if (!part.description.empty())
        h += header_line("Content-Description", part.description.view());
    if (!part.content_id.empty()) h += "Content-Id: " + std::string(part.content_id.view()) + "\n";
    const std::string data_type(part.data_type.view());
    // Without a usable type there is no Content-Type line, and none for the disposition either,
    // even when the part has a name.
    if (!data_type.empty() && !ci_equal(data_type, "none")) {
        // A code of 0 means not looked up yet, and the result is kept in the record. A code above
        // 2 takes its name from the table, 2 writes the given name in lower case, and what is left
        // gets the X-Ov- prefix.
        if (part.type_code == 0) part.type_code = mime_type_code(type_alias_target(data_type));
        std::string type;
        if (part.type_code > 2)
            type = mime_type_names[part.type_code];
        else if (part.type_code == 2)
            type = lower_ascii(data_type);
        else
            type = "X-Ov-" + data_type;
        h += "Content-Type: " + type;
        if (named) h += format_param("name", part.content_name.view());
        bool has_charset = false;
        for (const mime_param& p : part.params.pairs) {
            // The name parameter is made from content_name above, so one in the list is passed
            // over; otherwise it could appear twice.
            if (p.name == "name") continue;
            has_charset = has_charset || p.name == "charset";
            h += format_param(p.name, p.value);
        }
        // A text part must not go out without a charset. write_attachments has normally put one
        // into the parameters already; this covers a record where it has not.
        if (mime_type_primary(part.type_code) == MP_TEXT && !has_charset)
            h += format_param("charset", part.charset_code > 2
                                             ? mime_charset_names[part.charset_code]
                                             : outgoing_charset_name().c_str());
        h += "\n";
        if (named)
            h += "Content-Disposition: attachment" + format_param("filename", part.content_name.view()) +
                 "\n";
    }
    const std::string encoding(part.encoding.view());
    if (!is_none(encoding) && !ci_equal(data_type, "application/mac-binhex40")) {
        // The same scheme as for the type: 0 is looked up once, above 2 comes from the table, 2
        // goes as given in lower case, the rest is prefixed.
        if (part.encoding_code == 0) part.encoding_code = mime_encoding_code(encoding);
        if (part.encoding_code > 2)
            h += "Content-Transfer-Encoding: " + std::string(mime_encoding_names[part.encoding_code]) + "\n";
        else if (part.encoding_code == 2)
            h += "Content-Transfer-Encoding: " + lower_ascii(encoding) + "\n";
        else
            h += "Content-Transfer-Encoding: X-Ov-" + encoding + "\n";
    }
    if (!part.decoding_hint.empty() && !ci_equal(part.decoding_hint.view(), "none"))
        h += "X-Ov-Decoding-Hint: " + std::string(part.decoding_hint.view()) + "\n";
    h += "\n";
    return put(out, h) ? 0 : -1;
}

int write_part_body(attach_rec& part, FILE* out) {
    const std::string path(part.path.view());
    const std::string encoding(part.encoding.view());
    // The length is found by comparing positions, so `out` must be seekable and stand where the
    // data is to begin.
    const int64_t start = ::ftello(out);
    if (!is_none(encoding)) {
        coder_run run = coder_prog(true, &part, encoding, path, 'r');
        // A failed lookup of a coder program matters only for an encoding that is not built in, as
        // the built-in ones need no program.
        if (run.check_state < 0 && !builtin_encoding(encoding)) {
            error_message(MSG_SYS_ERROR, CATMSG(23565), encoding.c_str());
            return 1;
        }
        bool ok = false;
        if (run.builtin || builtin_encoding(encoding)) {
            unique_file in(std::fopen(path.c_str(), "rb"));
            int err = 0;
            ok = in && encode_file(in.get(), out, encoding, base_name(path), err);
        } else {
            ok = run_encoder(run, path, out);
        }
        // The flush makes a full disk show up here, while the part can still be reported, and not
        // at some later write.
        if (!ok || std::fflush(out) != 0) {
            error_message(MSG_SYS_ERROR, CATMSG(23567), path.c_str());
            return 1;
        }
        part.length = ::ftello(out) - start;
        if (part.length <= 0 && ::ftello(out) <= 0) {
            error_message(MSG_ERROR, CATMSG(23568), encoding.c_str());
            return 1;
        }
        return 0;
    }
    unique_file in(std::fopen(path.c_str(), "rb"));
    bool ok = static_cast<bool>(in);
    std::string buf(block_size, '\0');
    size_t n = 0;
    // Starts true so that an empty file gets no line end and a length of 0. Otherwise the last
    // byte of each block decides: a 10-byte file without a final line end is written as 11 bytes,
    // and that is its length.
    bool ends_line = true;
    while (ok && (n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0) {
        ends_line = buf[n - 1] == '\n';
        ok = put(out, std::string_view(buf.data(), n));
    }
    // `ok` is tested first because it is false when the file could not be opened, and then `in`
    // must not be touched.
    ok = ok && !std::ferror(in.get()) && (ends_line || put(out, "\n"));
    if (!ok) {
        error_message(MSG_SYS_ERROR, CATMSG(23574), path.c_str());
        return 1;
    }
    part.length = ::ftello(out) - start;
    return 0;
}

int write_attachments(Composition& comp) {
    const bool sun = get_var("sun_attachment") != nullptr;
    // This has to run before the offset of the parts is taken, since encoding replaces the whole
    // edit file. The Sun layout leaves the text as it is.
    if (!sun && comp.edit_stream) {
        const ContentScan scan = scan_body(comp);
        const bool seven_bit = !scan.eight_bit && !scan.low_control;
        // Accented text without attachments stays as it is when the transport takes 8 bits; one
        // attachment is enough to have it encoded. Lines that do not fit and binary control bytes
        // force the encoding in either case.
        const bool needs = !seven_bit && (comp.attachments || !(comp.mta_flags & MTA_EIGHT_BIT));
        comp.body_charset = text_charset(scan);
        if (scan.readable && (needs || !fits_8bit_transport(scan) || scan.binary_control) &&
            encode_body(comp, scan) != 0)
            return -1;
    }
    if (!comp.attachments) return 0;
    // The layout is made in any case; these get a warning.
    if (comp.comp_flags2 & CF2_BODY_FROM_INPUT) error_message(MSG_WARNING, CATMSG(23697));
    if (comp.comp_flags & CF_FORWARD) error_message(MSG_WARNING, CATMSG(23698));
    if (comp.comp_flags2 & CF2_FROM_QUEUE) error_message(MSG_WARNING, CATMSG(24385));
    // The stream is fetched only now: encode_body may have put another one into the composition,
    // and a pointer taken earlier would be to a closed file.
    FILE* edit = comp.edit_stream.get();
    if (!edit || std::fflush(edit) != 0 || ::fseeko(edit, 0, SEEK_END) != 0) {
        error_message(MSG_SYS_ERROR, sun ? CATMSG(24371) : CATMSG(23562), comp.edit_file.c_str());
        return -1;
    }
    // Taken before a missing line end is added, so cutting back to this offset after a failure
    // removes that line end too.
    const int64_t parts_start = ::ftello(edit);
    // A text that does not end its last line would run into the first
    // boundary line.
    bool ok = true;
    // With no text behind the headers there is no open line to end, and the byte before
    // parts_start would not belong to the text.
    if (parts_start > comp.header_len) {
        char last = '\n';
        if (::fseeko(edit, parts_start - 1, SEEK_SET) == 0) last = static_cast<char>(std::fgetc(edit));
        (void)::fseeko(edit, 0, SEEK_END);
        if (last != '\n') ok = put(edit, "\n");
    }
    // A boundary the composition already has is kept; whatever was written with it must match the
    // lines written here.
    if (!sun && !comp.mime_boundary) comp.mime_boundary = make_boundary();
    // The records form a ring, so the loop ends on coming back to the first one and not on null.
    // The list is known to be non-empty here, which the do loop depends on.
    attach_rec* part = comp.attachments;
    do {
        if (!ok) break;
        if (sun) {
            ok = write_sun_part(*part, edit) == 0;
        } else {
            const std::string path(part->path.view());
            if (!(part->flags & AF_TEMPORARY)) part->content_name = base_name(path);
            // The type comes first: both the charset and the encoding chosen below depend on
            // whether the part is text.
            settle_part_type(*part);
            const ContentScan scan = scan_file(path);
            if (!scan.readable) {
                error_message(MSG_SYS_ERROR, CATMSG(23574), path.c_str());
                ok = false;
                break;
            }
            settle_text_charset(*part, scan);
            // An encoding chosen beforehand is respected even where the bytes would not need it;
            // only a missing one is filled in from the scan.
            if (is_none(part->encoding.view())) {
                const std::string needed = needed_encoding(*part, scan);
                if (!is_none(needed)) {
                    part->encoding = needed;
                    part->encoding_code = mime_encoding_code(needed);
                }
            }
            part->lines = 0;
            // The encoding is final by now, so the header names the one write_part_body then
            // applies. The header returns -1 and the body 1 on failure, hence the comparison with
            // 0.
            ok = write_mime_part_header(*part, *comp.mime_boundary, edit) == 0 &&
                 write_part_body(*part, edit) == 0;
        }
        part = attach_next(part);
    } while (ok && part != comp.attachments);
    if (ok && !sun) ok = put(edit, "\n--" + *comp.mime_boundary + "--\n\n");
    ok = ok && std::fflush(edit) == 0;
    // The file is cut back, but the attachment list stays, with the names, types and encodings
    // settled so far still in its records.
    if (!ok) {
        (void)truncate_body(comp, parts_start);
        return -1;
    }
    const int64_t end = ::ftello(edit);
    // From here on the single files are no longer needed, as their data stands in the edit file.
    // One record takes the place of the list, so a second call would see a multipart and not the
    // files.
    free_attach_list(comp.attachments, true);
    auto* whole = new attach_rec();
    whole->type = "multipart";
    whole->type_code = mime_type_code("multipart/mixed");
    // Both values count from header_len. With headers of 100 bytes, parts from 600 and an end at
    // 2600, the offset is 500 and the length 2500, so the length reaches from the start of the
    // text to the end of the parts.
    whole->offset = parts_start - comp.header_len;
    whole->length = end - comp.header_len;
    attach_append(comp.attachments, whole);
    (void)::fseeko(edit, comp.header_len, SEEK_SET);
    return 0;
}

namespace {

// Whether the notices of `word` ("autosign", "fortune") are wanted.
bool tell(const char* word) {
    return !var_has_word("quiet", word);
}

// Runs `argv` and appends its output to `stream`, ending with a line end;
// the lines it wrote are told of unless `word` is in quiet.
void append_program_output(FILE* stream, const std::vector<std::string>& argv, const char* word) {
    std::optional<TmpFile> tmp = open_tmp_file("sig");
    if (!tmp) return;
    int64_t lines = 0;
    run_options opts;
    opts.stdout_fd = fileno(tmp->file.get());
    // The program reads from /dev/null, so it cannot wait for or swallow what the user types.
    const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    opts.stdin_fd = devnull;
    InCommand busy;
    const run_result r = run_program(argv, opts);
    if (devnull >= 0) ::close(devnull);
    if (!r.started) {
        errno = r.error;
        error_message(MSG_SYS_ERROR, CATMSG(26833), argv[0].c_str());
    } else {
        // Output is taken whatever the exit status was; only a program that did not start is
        // reported. The offset is shared with the child, hence the rewind.
        std::rewind(tmp->file.get());
        std::string buf(block_size, '\0');
        size_t n = 0;
        bool ends_line = true;
        (void)::fseeko(stream, 0, SEEK_END);
        while ((n = std::fread(buf.data(), 1, buf.size(), tmp->file.get())) > 0) {
            ends_line = buf[n - 1] == '\n';
            for (size_t i = 0; i < n; ++i) lines += buf[i] == '\n';
            (void)put(stream, std::string_view(buf.data(), n));
        }
        // An unfinished last line is ended and counted, unlike in count_lines: "a", a line end and
        // "b" are told as 2 lines.
        if (!ends_line) {
            (void)put(stream, "\n");
            ++lines;
        }
        if (tell(word)) {
            if (lines == 1)
                print(CATMSG(23517));
            else
                print(CATMSG(23521), static_cast<long long>(lines));
        }
    }
    tmp->file.reset();
    (void)remove_tmp_file(tmp->name);
}

// Gives bare addresses, split at commas, spaces and tabs, with empty words dropped, so each one
// can become a separate argument.
std::vector<std::string> recipient_words(std::string_view to_list) {
    std::vector<std::string> out;
    const std::string bare = strip_names(to_list);
    for (const Word& w : vec_split(bare, ", \t", false))
        if (!w.empty()) out.emplace_back(w);
    return out;
}

// When alias expansion gives no result the list is used as it stands, so the match still has
// something to compare with.
std::string expanded(std::string_view list) {
    std::optional<std::string> e = expand_aliases(list);
    return strip_names(e ? *e : std::string(list));
}

}  // namespace

void add_signature(FILE* stream, std::string_view to_list, uint32_t flags) {
    while (!to_list.empty() && (to_list.front() == ' ' || to_list.front() == '\t'))
        to_list.remove_prefix(1);
    // With no recipients there is no fortune, even if the flag is set; the signature has no such
    // condition.
    bool fortune = (flags & SIGN_FORTUNE) && !to_list.empty();
    if (flags & SIGN_SIGNATURE) {
        std::string text;
        bool chosen = false;
        // autosign2 may hold "addresses: signature". With "ann, bob: short.txt", a message to ann
        // alone takes short.txt, while one to ann and carl falls back to autosign, because every
        // recipient has to match. Without a colon the whole value is the signature.
        const char* sign2 = get_var("autosign2");
        if (!to_list.empty() && sign2) {
            const std::string_view v = sign2;
            const size_t colon = v.find(':');
            if (colon == std::string_view::npos) {
                text = std::string(v);
                chosen = true;
            } else {
                const std::string who = expanded(v.substr(0, colon));
                // An empty address list before the colon puts no limit on the recipients, so it
                // matches any message.
                if (who.empty() || match_address_list(to_list, who).all) {
                    std::string_view rest = v.substr(colon + 1);
                    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                        rest.remove_prefix(1);
                    // Matching addresses with nothing behind the colon mean no signature; the
                    // return also comes before the fortune part.
                    if (rest.empty()) return;
                    text = std::string(rest);
                    chosen = true;
                }
            }
        }
        if (chosen && tell("autosign")) print(CATMSG(23515));
        if (!chosen) {
            if (tell("autosign")) print(CATMSG(23514));
            const char* sign = get_var("autosign");
            if (sign && *sign) {
                text = sign;
            } else {
                const char* home = get_var("home");
                text = std::string(home && *home ? home : "/tmp") + "/signatur.txt";
            }
        }
        (void)::fseeko(stream, 0, SEEK_END);
        (void)put(stream, "\n");
        // The first character selects the form: $ names a variable, a backslash or [ starts
        // literal text, | or ! a command, and anything else is the path of a file. Empty text
        // matches none of these.
        const char first = text.empty() ? '\0' : text.front();
        if (first == '$') {
            const char* value = get_var(std::string_view(text).substr(1));
            if (value)
                (void)put(stream, convert_escapes(value));
            else
                error_message(MSG_WARNING, CATMSG(23516), text.c_str());
        } else if (first == '\\') {
            (void)put(stream, convert_escapes(std::string_view(text).substr(1)));
        } else if (first == '[') {
            std::string_view inner = std::string_view(text).substr(1);
            // The text runs to the first closing bracket; without one, the rest of the value is
            // used.
            if (const size_t close = inner.find(']'); close != std::string_view::npos)
                inner = inner.substr(0, close);
            (void)put(stream, convert_escapes(inner));
        } else if (first == '|' || first == '!') {
            // The command is the user's own; the recipients follow it as
            // arguments of their own, which the shell hands on unread.
            std::vector<std::string> argv{"/bin/sh", "-c", text.substr(1) + " \"$@\"", "sh"};
            for (std::string& r : recipient_words(to_list)) argv.push_back(std::move(r));
            append_program_output(stream, argv, "autosign");
        } else if (!text.empty()) {
            unique_file sig(std::fopen(text.c_str(), "rb"));
            if (sig) {
                (void)put(stream, "-- \n");
                std::string buf(block_size, '\0');
                size_t n = 0;
                bool ends_line = true;
                while ((n = std::fread(buf.data(), 1, buf.size(), sig.get())) > 0) {
                    ends_line = buf[n - 1] == '\n';
                    (void)put(stream, std::string_view(buf.data(), n));
                }
                if (!ends_line) (void)put(stream, "\n");
            }
        }
    }
    if (fortune) {
        if (const char* lucky = get_var("fortunates"); lucky) {
            // The fortune is dropped as soon as one recipient is not covered by fortunates; the
            // notice names those that did not match.
            const AddressMatch m = match_address_list(to_list, expanded(lucky));
            if (!m.all) {
                fortune = false;
                if (tell("fortune")) {
                    print(CATMSG(23518), m.unmatched.c_str());
                    print(CATMSG(23519));
                }
            }
        }
    }
    if (!fortune) return;
    const std::string f = get_var("fortune") ? get_var("fortune") : "";
    std::vector<std::string> argv;
    // A value starting with a slash is the program's path as a whole, so spaces in it are part of
    // the name and it gets no arguments.
    if (!f.empty() && f.front() == '/') {
        argv = {f};
    } else {
        argv = {"/usr/games/fortune"};
        // A value starting with a dash is a list of options for the standard program, split at
        // blanks: "-o -s" gives two arguments. For an unset or other value the program gets -s.
        if (!f.empty() && f.front() == '-') {
            for (const Word& w : vec_split(f, " \t", false))
                if (!w.empty()) argv.emplace_back(w);
        } else {
            argv.emplace_back("-s");
        }
    }
    if (tell("fortune")) print(CATMSG(24339));
    (void)::fseeko(stream, 0, SEEK_END);
    append_program_output(stream, argv, "fortune");
}
