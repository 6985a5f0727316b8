#pragma once
// attach_text: the text fields of an attachment record.
//
// A folder holds one attachment record per MIME part, and most of a
// record's dozen text fields are empty or hold one of a few common values
// ("text/plain", "7bit", ...).  An attach_text is one pointer: null when
// empty, else a counted, immutable buffer that copies share, so that an
// empty field costs 8 bytes and equal values copied from one record to
// another are stored once.  It reads like a const std::string (empty,
// size, c_str, data, comparison with any text, conversion to
// std::string_view and std::string, "+" with text) and is assigned from
// std::string, std::string_view or a C string; every assignment makes a
// new buffer, so a field never changes under another that shares it.
// Texts are limited to 4 GiB - 1 bytes (a longer one is refused as out of
// memory).  A buffer shared more than 4 billion times is never released.
// Records and their fields are used by one thread.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

class attach_text {
public:
    attach_text() noexcept = default;
    explicit attach_text(std::string_view text) { assign(text); }
    attach_text(const attach_text& other) noexcept : block_(share(other.block_)) {}
    attach_text(attach_text&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    ~attach_text() { release(block_); }

    attach_text& operator=(const attach_text& other) noexcept {
        Block* b = share(other.block_);
        release(block_);
        block_ = b;
        return *this;
    }
    attach_text& operator=(attach_text&& other) noexcept {
        if (this != &other) {
            release(block_);
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    attach_text& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    attach_text& operator=(const std::string& text) {
        assign(text);
        return *this;
    }
    attach_text& operator=(const char* text) {
        assign(text ? std::string_view(text) : std::string_view());
        return *this;
    }

    void assign(std::string_view text);
    void clear() noexcept {
        release(block_);
        block_ = nullptr;
    }

    [[nodiscard]] bool empty() const noexcept { return block_ == nullptr; }
    [[nodiscard]] std::size_t size() const noexcept { return block_ ? block_->size : 0; }
    [[nodiscard]] std::size_t length() const noexcept { return size(); }
    [[nodiscard]] const char* data() const noexcept { return block_ ? chars(block_) : ""; }
    [[nodiscard]] const char* c_str() const noexcept { return data(); }
    [[nodiscard]] std::string_view view() const noexcept { return {data(), size()}; }
    [[nodiscard]] std::string str() const { return std::string(view()); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return str(); }

    [[nodiscard]] const char* begin() const noexcept { return data(); }
    [[nodiscard]] const char* end() const noexcept { return data() + size(); }
    [[nodiscard]] char operator[](std::size_t i) const noexcept { return data()[i]; }
    [[nodiscard]] char front() const noexcept { return data()[0]; }
    [[nodiscard]] char back() const noexcept { return data()[size() - 1]; }
    [[nodiscard]] std::size_t find(std::string_view text, std::size_t pos = 0) const noexcept {
        return view().find(text, pos);
    }
    [[nodiscard]] std::size_t find(char c, std::size_t pos = 0) const noexcept {
        return view().find(c, pos);
    }
    [[nodiscard]] std::size_t rfind(char c, std::size_t pos = std::string_view::npos) const noexcept {
        return view().rfind(c, pos);
    }
    [[nodiscard]] std::string substr(std::size_t pos = 0,
                                     std::size_t n = std::string_view::npos) const {
        return std::string(view().substr(pos, n));
    }
    [[nodiscard]] int compare(std::string_view text) const noexcept { return view().compare(text); }

    // Whether the two share one buffer (both empty counts as sharing).
    [[nodiscard]] bool shares(const attach_text& other) const noexcept {
        return block_ == other.block_;
    }

    friend bool operator==(const attach_text& a, const attach_text& b) noexcept {
        return a.block_ == b.block_ || a.view() == b.view();
    }
    friend bool operator==(const attach_text& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const attach_text& a, const char* b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const attach_text& a, const std::string& b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend auto operator<=>(const attach_text& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }

    friend std::string operator+(const attach_text& a, std::string_view b) {
        return std::string(a.view()).append(b);
    }
    friend std::string operator+(std::string_view a, const attach_text& b) {
        return std::string(a).append(b.view());
    }
    friend std::string operator+(const char* a, const attach_text& b) {
        return std::string(a).append(b.view());
    }
    friend std::string operator+(const std::string& a, const attach_text& b) {
        return std::string(a).append(b.view());
    }
    friend std::string operator+(std::string&& a, const attach_text& b) {
        return std::move(a.append(b.view()));
    }
    friend std::string operator+(const attach_text& a, const attach_text& b) {
        return std::string(a.view()).append(b.view());
    }
    friend std::string operator+(const attach_text& a, char c) {
        return std::string(a.view()) + c;
    }
    friend std::string& operator+=(std::string& out, const attach_text& t) {
        return out.append(t.view());
    }
    friend std::ostream& operator<<(std::ostream& out, const attach_text& t);

private:
    struct Block {
        uint32_t refs;
        uint32_t size;
    };
    static const char* chars(const Block* b) noexcept {
        return reinterpret_cast<const char*>(b + 1);
    }
    static Block* share(Block* b) noexcept;
    static void release(Block* b) noexcept;

    Block* block_ = nullptr;
};
