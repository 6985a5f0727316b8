// Text fields of the Qt window system: positions, edits, caret moves,
// wrapping, colours and the field's own search dialog; the clipboard.

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

#include "platform/qt/qt_native_p.h"

NativeSel QtNative::text_selection(NativeWnd) const { return {}; }
int QtNative::text_length(NativeWnd w) const { return static_cast<int>(text(w).size()); }
void QtNative::replace_selection(NativeWnd, std::string_view) {}
bool QtNative::text_op(NativeWnd, NativeTextOp) { return false; }
void QtNative::text_move(NativeWnd, NativeCaretMove, bool) {}
void QtNative::scroll_lines(NativeWnd, int) {}
int QtNative::first_visible_line(NativeWnd) const { return 0; }
void QtNative::set_modified(NativeWnd, bool) {}
bool QtNative::is_modified(NativeWnd) const { return false; }
void QtNative::set_read_only(NativeWnd, bool) {}
void QtNative::set_wrap(NativeWnd, int) {}
void QtNative::set_text_margins(NativeWnd, int, int, int, int) {}
void QtNative::set_text_colors(NativeWnd, NativeColor, NativeColor) {}
std::string QtNative::shown_text(NativeWnd w) const { return text(w); }
void QtNative::text_find_dialog(NativeWnd, bool) {}
void QtNative::accept_drops(NativeWnd, bool) {}
std::string QtNative::clipboard_text() const { return QApplication::clipboard()->text().toStdString(); }
void QtNative::set_clipboard_text(std::string_view text) {
    QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
