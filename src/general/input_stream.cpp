#include "general/input_stream.h"

#include <cstring>

namespace {

// Copies up to n bytes, stopping after the first byte equal to stop (a value
// 0 to 255; -1 for none); returns the count copied.
size_t memccpy_count(const char* source, char* destination, size_t n, int stop) {
    size_t count = n;
    if (stop >= 0) {
        if (const void* hit = std::memchr(source, stop, n))
            count = static_cast<size_t>(static_cast<const char*>(hit) - source) + 1;
    }
    std::memcpy(destination, source, count);
    return count;
}

// The block reader of a text stream without stack: what instream_getc would
// give, n bytes at a time (the final "\n" included).
size_t instream_read_mem(char* buffer, size_t n, input_stream* s, int stop) {
    if (s->eof || n == 0) return 0;
    const size_t left = s->text.size() - s->pos;
    size_t count = memccpy_count(s->text.data() + s->pos, buffer, n < left ? n : left, stop);
    s->pos += count;
    // A byte is a value 0 to 255 here as everywhere: a char compared with
    // stop as it stands would take a final 0xFF for the stop -1.
    bool stopped = count > 0 && stop >= 0 && static_cast<unsigned char>(buffer[count - 1]) == stop;
    if (s->pos < s->text.size() || count == n || stopped) return count;
    buffer[count++] = '\n';
    s->eof = true;
    return count;
}

// Reads the line of a file stream without stack; getc keeps bytes after a
// NUL, which fgets would hide.
std::optional<std::string> file_gets(FILE* f, size_t limit) {
    std::string line;
    int c = 0;
    while (line.size() < limit && (c = std::getc(f)) != EOF) {
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (line.empty()) return std::nullopt;
    return line;
}

}  // namespace

input_stream::~input_stream() {
    // Unlinked one by one: a long stack of pushed-back characters must not
    // recurse once per stream.
    while (next) {
        instream_ptr below = std::move(next->next);
        next = std::move(below);
    }
    if (kind == INSTREAM_FILE && file) std::fclose(file);
}

instream_ptr instream_open(FILE* file) {
    if (!file) return nullptr;
    auto s = std::make_unique<input_stream>();
    s->kind = INSTREAM_FILE;
    s->file = file;
    return s;
}

instream_ptr instream_open(int kind, std::string_view text) {
    if (kind != INSTREAM_TEXT && kind != INSTREAM_PUSHED) return nullptr;
    auto s = std::make_unique<input_stream>();
    s->kind = kind;
    s->text.assign(text);
    return s;
}

instream_ptr instream_open(const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += '\n';
        joined += lines[i];
    }
    return instream_open(INSTREAM_TEXT, joined);
}

instream_ptr instream_open_file(int kind, const std::string& data) {
    if (kind != INSTREAM_FILE) return instream_open(kind, data);
    return instream_open(std::fopen(data.c_str(), "r"));
}

int instream_close(instream_ptr stream) {
    if (!stream) return -1;
    stream->next.reset();
    if (stream->kind != INSTREAM_FILE) return 0;
    int r = std::fclose(stream->file);
    stream->file = nullptr;
    return r;
}

int instream_getc(input_stream* s, bool use_stack) {
    if (!s) return -1;
    if (use_stack) {
        while (s->next) {
            int c = instream_getc(s->next.get(), false);
            if (c != -1) return c;
            instream_pop(s);
        }
    }
    if (s->kind == INSTREAM_FILE) return std::getc(s->file);
    if (s->eof) return -1;
    if (s->pos < s->text.size()) return static_cast<unsigned char>(s->text[s->pos++]);
    s->eof = true;
    return s->kind == INSTREAM_TEXT ? '\n' : -1;
}

int instream_ungetc(int c, input_stream* s) {
    // The end of data is no byte: stored, it would come back as a 0xFF.
    if (!s || c == EOF) return -1;
    if (!s->next) {
        if (s->kind == INSTREAM_FILE) return std::ungetc(c, s->file) == EOF ? -1 : c;
        // An exhausted text stream has already given its final "\n", which
        // is not a byte of its copy: writing c over the text's last byte
        // would bring that "\n" back a second time.
        bool at_end = s->kind == INSTREAM_TEXT && s->eof;
        if (s->pos > 0 && !at_end) {
            s->text[--s->pos] = static_cast<char>(c);
            s->eof = false;
            return c;
        }
    }
    char one = static_cast<char>(c);
    return instream_push(instream_open(INSTREAM_PUSHED, std::string_view(&one, 1)), s) == 0 ? c
                                                                                            : -1;
}

std::optional<std::string> instream_gets(input_stream* s, size_t n) {
    if (!s) return std::nullopt;
    if (n <= 1) return std::string();
    const size_t limit = n - 1;
    if (!s->next && s->kind == INSTREAM_FILE) return file_gets(s->file, limit);
    std::string line;
    if (!s->next && s->kind == INSTREAM_TEXT) {
        // One block up to the line end, and the final "\n" that may follow.
        size_t room = s->text.size() - s->pos + 1;
        line.resize(limit < room ? limit : room);
        line.resize(instream_read_mem(line.data(), line.size(), s, '\n'));
    } else {
        int c = 0;
        while (line.size() < limit && (c = instream_getc(s, true)) != -1) {
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
    }
    if (line.empty()) return std::nullopt;
    return line;
}

size_t instream_read(input_stream* s, char* buffer, size_t n) {
    if (!s || n == 0) return 0;
    if (!s->next && s->kind == INSTREAM_FILE) return std::fread(buffer, 1, n, s->file);
    if (!s->next && s->kind == INSTREAM_TEXT) return instream_read_mem(buffer, n, s, -1);
    size_t count = 0;
    int c = 0;
    while (count < n && (c = instream_getc(s, true)) != -1) buffer[count++] = static_cast<char>(c);
    return count;
}

int instream_seek(input_stream* s, int64_t offset, int whence) {
    if (!s) return -1;
    if (s->kind == INSTREAM_FILE)
        return fseeko(s->file, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
    const int64_t len = static_cast<int64_t>(s->text.size());
    if (whence == SEEK_CUR) {
        offset += static_cast<int64_t>(s->pos);
    } else if (whence == SEEK_END) {
        offset = len - offset;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (offset < 0) offset = 0;
    if (offset > len) offset = len;
    s->pos = static_cast<size_t>(offset);
    s->eof = offset == len;
    return 0;
}

int64_t instream_tell(input_stream* s) {
    if (!s) return -1;
    if (s->kind == INSTREAM_FILE) return ftello(s->file);
    return static_cast<int64_t>(s->pos);
}

int instream_push(instream_ptr pushed, input_stream* s) {
    if (!pushed) return 0;
    if (!s || s->kind == INSTREAM_PUSHED || pushed->next) return -1;
    pushed->next = std::move(s->next);
    s->next = std::move(pushed);
    return 0;
}

int instream_append(input_stream* s, instream_ptr added) {
    if (!s || !added || added->kind == INSTREAM_PUSHED) return -1;
    instream_ptr* slot = &s->next;
    while (*slot) slot = &(*slot)->next;
    *slot = std::move(added);
    return 0;
}

int instream_pop(input_stream* s) {
    if (!s) return -1;
    if (!s->next) {
        if (s->kind == INSTREAM_PUSHED) s->eof = true;
        return 0;
    }
    instream_ptr top = std::move(s->next);
    s->next = std::move(top->next);
    return instream_close(std::move(top));
}

int64_t instream_copy_to_file(input_stream* s, int64_t offset, int64_t length, FILE* out) {
    if (!s) return -1;
    if (std::fflush(out) != 0) return -1;
    int64_t written = 0;
    if (s->kind == INSTREAM_FILE) {
        if (offset >= 0 && fseeko(s->file, static_cast<off_t>(offset), SEEK_SET) != 0) return -1;
        char block[8192];
        while (length < 0 || written < length) {
            size_t want = sizeof block;
            if (length >= 0 && static_cast<int64_t>(want) > length - written)
                want = static_cast<size_t>(length - written);
            size_t got = std::fread(block, 1, want, s->file);
            if (got > 0 && std::fwrite(block, 1, got, out) != got) return -1;
            written += static_cast<int64_t>(got);
            if (got < want) {
                if (std::ferror(s->file)) return -1;
                break;
            }
        }
    } else {
        if (offset >= 0) instream_seek(s, offset, SEEK_SET);
        int64_t left = static_cast<int64_t>(s->text.size() - s->pos);
        if (length < 0 || length > left) length = left;
        const size_t count = static_cast<size_t>(length);
        if (count > 0 && std::fwrite(s->text.data() + s->pos, 1, count, out) != count) return -1;
        s->pos += count;
        written = length;
    }
    if (std::fflush(out) != 0) return -1;
    return written;
}
