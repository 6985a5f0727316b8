#pragma once
// Text buffers: text collected before it is handed to a text item (the
// pager's windows, the message window, the text pager).  A buffer grows as
// text is appended, without a limit; line ends become the fields' LF as
// text comes in (a CR LF pair turns into LF).

#include <cstddef>
#include <string>
#include <string_view>

class OEdit;
class OBigEdit;

class OTextBuffer {
public:
    OTextBuffer() = default;

    // Appends `text`, each CR LF turned into LF.  A CR LF split across two
    // appends is joined too.
    void AppendText(std::string_view text);
    // Appends the bytes as they stand.
    void AppendBytes(std::string_view bytes);
    // 1 plus the line feeds, less 1 when the text ends with one (an empty
    // buffer is one line).
    [[nodiscard]] long CountLines() const;
    // The buffer becomes a copy of the item's whole text.
    void LoadFromWindow(const OEdit& item);
    // Gives the item the whole text.
    void StoreToItem(OEdit& item) const;
    void StoreToBigEdit(OBigEdit& item) const;
    void Free();

    [[nodiscard]] const std::string& Text() const { return text_; }
    [[nodiscard]] std::size_t Length() const { return text_.size(); }

private:
    std::string text_;
    bool pending_cr_ = false;   // the last append ended with a CR
};

// The edit items' buffer is the same.
using OEditBuffer = OTextBuffer;
