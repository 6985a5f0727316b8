#pragma once
// The readable text of an HTML part, for the display of mail that holds no
// other text: tags are dropped, block elements become line breaks, list
// items get a mark, a link keeps its address after its text, images their
// alternative text, and entities are decoded (the named ones of HTML 4's
// Latin-1 and symbol sets in common use, and every numeric form).  The
// content of script, style, head and title elements is not shown; pre keeps
// its lines and spaces, elsewhere runs of white space are one space.
//
// The reading is one pass over the bytes, block by block, with no going
// back: cost is linear in the input and the memory held between blocks is
// bounded by the longest tag (a tag longer than html_max_tag is dropped
// unread).  Text is handed on in the charset it came in; the characters of
// entities are written in UTF-8, or through the entity hook when one is set.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t html_max_tag = size_t{64} * 1024;
inline constexpr size_t html_max_link = 1024;

class html_text_renderer {
public:
    // Writes a character an entity stands for (UTF-8) to `out`; empty:
    // appended as it is.
    std::function<void(std::string_view utf8, std::string& out)> entity_hook;

    // Reads `in`, appending the text it gives to `out`.  Text may wait for
    // the next block while a tag or entity is open.
    void feed(std::string_view in, std::string& out);
    // Ends the input: what still waits is written, and the text ends with
    // a line end when it holds any.
    void finish(std::string& out);

private:
    enum class State { text, tag, quoted, comment, entity };
    void put_char(char c, std::string& out);
    void put_text(std::string_view text, std::string& out, bool keep_spaces);
    void put_entity(std::string& out);
    void end_tag(std::string& out);
    void request_break(int lines);
    void hard_break(std::string& out);
    void begin_line(std::string& out);

    State state_ = State::text;
    std::string tag_;  // the text between "<" and ">"
    bool tag_overlong_ = false;
    char quote_ = 0;          // the quote a tag's attribute value is in
    char last_tag_char_ = 0;  // the tag's last character but white space
    int dashes_ = 0;          // "-" just before, inside a comment
    size_t raw_match_ = 0;    // bytes of the end tag of a script or style read
    std::string entity_;      // the text after "&"
    std::string skip_;        // the element whose content is not shown, until its end tag
    std::string href_;        // the address of the open link
    std::string link_text_;   // its text (the first html_max_link bytes)
    bool in_pre_ = false;
    bool any_text_ = false;     // text was written
    int trailing_ = 0;          // line ends the output ends in, since its last text
    bool space_pending_ = false;
    int breaks_wanted_ = 0;     // line ends owed before the next text: 1 or 2
    int quote_depth_ = 0;       // open blockquote elements
    std::vector<int> lists_;    // per open list the next item's number; 0: bullets
    std::string item_mark_;     // the mark to put before the next text
};

// The text of a whole HTML document, as the renderer gives it.
[[nodiscard]] std::string html_to_text(std::string_view html);
