// Text fields of the Qt window system: positions, edits, caret moves,
// wrapping, colours and the field's own search dialog; the clipboard.
//
// The seam counts bytes of UTF-8 where Qt counts UTF-16 units.  A
// multi-line field keeps, per document, the byte offset of each block's
// start for a prefix of its blocks; an edit forgets the entries from the
// block it touched on.  So appending at the end costs what was appended,
// and a position is found by a search over the kept starts and a walk
// along one line.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/qt/qt_native_p.h"

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The UTF-8 length of one UTF-16 unit at p[i] (a pair counts at its high
// half; a lone half is written as U+FFFD, three bytes).
int unit_bytes(const QChar* p, qsizetype i, qsizetype n, qsizetype& step) {
    const char16_t u = p[i].unicode();
    step = 1;
    if (u < 0x80) return 1;
    if (u < 0x800) return 2;
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
        step = 2;
        return 4;
    }
    return 3;
}

qint64 utf8_length(const QChar* p, qsizetype n) {
    qint64 bytes = 0;
    qsizetype step = 1;
    for (qsizetype i = 0; i < n; i += step) bytes += unit_bytes(p, i, n, step);
    return bytes;
}

// The UTF-16 index of byte offset `bytes` in p[0..n): one inside a
// character counts as its start; past the end is the end.
qsizetype utf16_index(const QChar* p, qsizetype n, qint64 bytes) {
    qint64 at = 0;
    qsizetype step = 1;
    for (qsizetype i = 0; i < n; i += step) {
        const int b = unit_bytes(p, i, n, step);
        if (at + b > bytes) return i;
        at += b;
    }
    return n;
}

int clamp_int(qint64 v) { return static_cast<int>(std::min<qint64>(v, std::numeric_limits<int>::max())); }

// A multi-line field: a QPlainTextEdit that keeps the byte starts of its
// blocks, wraps at a fixed number of columns when asked, and lets its
// viewport margins be set.
class QtPlainEdit : public QPlainTextEdit {
public:
    QtPlainEdit(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
        connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int) { forget_from(from); });
        // Margins and the room right of a fixed wrap show the field's
        // background, not the window's.
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

    // The byte offset of UTF-16 position `pos` of the document.
    [[nodiscard]] qint64 bytes_at(int pos) const {
        const QTextBlock b = document()->findBlock(pos);
        if (!b.isValid()) return total_bytes();
        const QString line = b.text();
        const int in = std::clamp(pos - b.position(), 0, static_cast<int>(line.size()));
        return start_of(b) + utf8_length(line.constData(), in);
    }

    // The UTF-16 position of byte offset `bytes` (negative: the end).
    [[nodiscard]] int position_of(qint64 bytes) const {
        QTextDocument* doc = document();
        const int end = doc->characterCount() - 1;
        if (bytes < 0) return end;
        // The blocks' starts up to the first one past `bytes`.
        const int blocks = doc->blockCount();
        if (starts_.empty()) starts_.push_back(0);
        QTextBlock b = doc->findBlockByNumber(static_cast<int>(starts_.size()) - 1);
        while (starts_.back() <= bytes && static_cast<int>(starts_.size()) < blocks && b.isValid()) {
            starts_.push_back(starts_.back() + utf8_length(b.text().constData(), b.text().size()) + 1);
            b = b.next();
        }
        const auto it = std::upper_bound(starts_.begin(), starts_.end(), bytes);
        const int k = static_cast<int>(it - starts_.begin()) - 1;
        const QTextBlock in = doc->findBlockByNumber(k);
        if (!in.isValid()) return end;
        const QString line = in.text();
        return in.position() + static_cast<int>(utf16_index(line.constData(), line.size(), bytes - starts_[k]));
    }

    [[nodiscard]] qint64 total_bytes() const {
        const QTextBlock last = document()->lastBlock();
        return start_of(last) + utf8_length(last.text().constData(), last.text().size());
    }

    // 0 none, -1 at the widget's width, n > 0 after n columns.
    void set_columns(int columns) {
        columns_ = columns;
        setLineWrapMode(columns == 0 ? NoWrap : WidgetWidth);
        fix_width();
    }
    [[nodiscard]] int columns() const { return columns_; }

    void set_margins(int left, int top, int right, int bottom) {
        margins_ = QMargins(left, top, right, bottom);
        document()->setDocumentMargin(0);
        fix_width(true);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        fix_width();
    }
    void changeEvent(QEvent* e) override {
        QPlainTextEdit::changeEvent(e);
        if (e->type() == QEvent::FontChange) fix_width();
    }

private:
    [[nodiscard]] qint64 start_of(const QTextBlock& block) const {
        const int n = block.blockNumber();
        if (starts_.empty()) starts_.push_back(0);
        if (static_cast<int>(starts_.size()) <= n) {
            QTextBlock b = document()->findBlockByNumber(static_cast<int>(starts_.size()) - 1);
            while (static_cast<int>(starts_.size()) <= n && b.isValid()) {
                starts_.push_back(starts_.back() + utf8_length(b.text().constData(), b.text().size()) + 1);
                b = b.next();
            }
        }
        return starts_[static_cast<std::size_t>(n)];
    }

    // The text before `from` is as it was: the start of its block stands.
    void forget_from(int from) {
        const QTextBlock b = document()->findBlock(from);
        const std::size_t keep = b.isValid() ? static_cast<std::size_t>(b.blockNumber()) + 1 : 1;
        if (starts_.size() > keep) starts_.resize(keep);
    }

    // Qt wraps at the viewport's width and has no fixed column: the
    // viewport is narrowed to n columns by a right margin of its own (a
    // field narrower than that wraps at its width).
    void fix_width(bool force = false) {
        if (fixing_) return;
        int extra = 0;
        if (columns_ > 0) {
            const QFontMetricsF fm(document()->defaultFont());
            const int want = qCeil(columns_ * fm.horizontalAdvance(QLatin1Char('x')) + 2 * document()->documentMargin());
            extra = std::max(0, viewport()->width() + extra_ - want);
        }
        if (extra == extra_ && !force) return;
        extra_ = extra;
        fixing_ = true;
        setViewportMargins(margins_.left(), margins_.top(), margins_.right() + extra, margins_.bottom());
        fixing_ = false;
    }

    mutable std::vector<qint64> starts_;
    int columns_ = -1;
    QMargins margins_;
    int extra_ = 0;   // the right margin that narrows the viewport to the columns
    bool fixing_ = false;
};

// The field's own search dialog, over the field, gone with it.
class QtFindDialog : public QDialog {
public:
    QtFindDialog(QWidget* field, bool replace) : QDialog(field, Qt::Dialog), field_(field) {
        setObjectName(QStringLiteral("text_find"));
        setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
        setModal(false);
        auto* grid = new QGridLayout(this);
        find_ = new QLineEdit(this);
        find_->setObjectName(QStringLiteral("find_text"));
        grid->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), this), 0, 0);
        grid->addWidget(find_, 0, 1);
        if (replace) {
            with_ = new QLineEdit(this);
            with_->setObjectName(QStringLiteral("replace_text"));
            grid->addWidget(new QLabel(QStringLiteral("Re&place with:"), this), 1, 0);
            grid->addWidget(with_, 1, 1);
        }
        case_ = new QCheckBox(QStringLiteral("Ignore &case"), this);
        case_->setObjectName(QStringLiteral("ignore_case"));
        grid->addWidget(case_, 2, 0, 1, 2);
        status_ = new QLabel(this);
        status_->setObjectName(QStringLiteral("find_status"));
        status_->setTextFormat(Qt::PlainText);
        grid->addWidget(status_, 3, 0, 1, 2);
        auto* buttons = new QVBoxLayout;
        auto* next = button(buttons, "find_next", "&Find Next");
        next->setDefault(true);
        connect(next, &QPushButton::clicked, this, [this] { find_next(); });
        if (replace) {
            // A read-only field is searched, never changed.
            QPushButton* one = button(buttons, "replace", "&Replace");
            QPushButton* all = button(buttons, "replace_all", "Replace &All");
            one->setEnabled(!read_only());
            all->setEnabled(!read_only());
            connect(one, &QPushButton::clicked, this, [this] { replace_one(); });
            connect(all, &QPushButton::clicked, this, [this] { replace_all(); });
        }
        connect(button(buttons, "close", "Close"), &QPushButton::clicked, this, &QDialog::close);
        buttons->addStretch();
        grid->addLayout(buttons, 0, 2, 4, 1);
        // What is selected on one line is what the user wants found.
        const QString sel = selected();
        if (!sel.isEmpty() && !sel.contains(QChar::ParagraphSeparator)) find_->setText(sel);
        find_->selectAll();
    }

private:
    QPushButton* button(QVBoxLayout* into, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        into->addWidget(b);
        return b;
    }

    [[nodiscard]] Qt::CaseSensitivity sensitivity() const {
        return case_->isChecked() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    }
    [[nodiscard]] QTextDocument::FindFlags flags() const {
        return case_->isChecked() ? QTextDocument::FindFlags() : QTextDocument::FindCaseSensitively;
    }
    [[nodiscard]] QPlainTextEdit* plain() const { return qobject_cast<QPlainTextEdit*>(field_); }
    [[nodiscard]] QLineEdit* line() const { return qobject_cast<QLineEdit*>(field_); }
    [[nodiscard]] bool read_only() const {
        return plain() ? plain()->isReadOnly() : line()->isReadOnly();
    }
    [[nodiscard]] QString selected() const {
        return plain() ? plain()->textCursor().selectedText() : line()->selectedText();
    }

    // From the end of the selection on, then once round from the start.
    bool find_next() {
        const QString what = find_->text();
        status_->clear();
        if (what.isEmpty()) return false;
        bool found = false;
        if (QPlainTextEdit* e = plain()) {
            QTextCursor c = e->document()->find(what, e->textCursor(), flags());
            if (c.isNull()) c = e->document()->find(what, 0, flags());
            if (!c.isNull()) {
                e->setTextCursor(c);
                found = true;
            }
        } else {
            QLineEdit* l = line();
            const int from = l->hasSelectedText() ? l->selectionEnd() : l->cursorPosition();
            qsizetype at = l->text().indexOf(what, from, sensitivity());
            if (at < 0) at = l->text().indexOf(what, 0, sensitivity());
            if (at >= 0) {
                l->setSelection(static_cast<int>(at), static_cast<int>(what.size()));
                found = true;
            }
        }
        if (!found) {
            status_->setText(QStringLiteral("Not found."));
            QApplication::beep();
        }
        return found;
    }

    // The selection when it is a match, then the next one found.
    void replace_one() {
        if (read_only() || find_->text().isEmpty()) return;
        if (QString::compare(selected(), find_->text(), sensitivity()) == 0) {
            if (QPlainTextEdit* e = plain()) {
                QTextCursor c = e->textCursor();
                c.insertText(with_->text());
                e->setTextCursor(c);
            } else {
                line()->insert(with_->text());
            }
        }
        find_next();
    }

    // One pass from the start, one undo step.
    void replace_all() {
        const QString what = find_->text();
        if (read_only() || what.isEmpty()) return;
        int count = 0;
        if (QPlainTextEdit* e = plain()) {
            QTextDocument* doc = e->document();
            QTextCursor edit(doc);
            edit.beginEditBlock();
            QTextCursor c = doc->find(what, 0, flags());
            while (!c.isNull()) {
                c.insertText(with_->text());
                ++count;
                c = doc->find(what, c, flags());
            }
            edit.endEditBlock();
        } else {
            QLineEdit* l = line();
            QString t = l->text();
            count = static_cast<int>(t.count(what, sensitivity()));
            if (count > 0) {
                t.replace(what, with_->text(), sensitivity());
                l->selectAll();
                l->insert(t);
            }
        }
        status_->setText(count == 0 ? QStringLiteral("Not found.") : QStringLiteral("%1 replaced.").arg(count));
    }

    QWidget* field_;
    QLineEdit* find_ = nullptr;
    QLineEdit* with_ = nullptr;
    QCheckBox* case_ = nullptr;
    QLabel* status_ = nullptr;
};

QtPlainEdit* as_plain(const QtNative::Impl& d, NativeWnd w) {
    const QtWin* win = d.find(w);
    if (!win || win->kind != NativeKind::multiline) return nullptr;
    return dynamic_cast<QtPlainEdit*>(win->outer.data());
}

QLineEdit* as_line(const QtNative::Impl& d, NativeWnd w) {
    const QtWin* win = d.find(w);
    if (!win || win->kind != NativeKind::edit) return nullptr;
    return static_cast<QLineEdit*>(win->outer.data());
}

int line_bytes(const QLineEdit* e, int pos) {
    const QString t = e->text();
    return clamp_int(utf8_length(t.constData(), std::clamp<qsizetype>(pos, 0, t.size())));
}

int line_position(const QLineEdit* e, int bytes) {
    const QString t = e->text();
    if (bytes < 0) return static_cast<int>(t.size());
    return static_cast<int>(utf16_index(t.constData(), t.size(), bytes));
}

}  // namespace

QPlainTextEdit* qt_make_multiline(QWidget* parent, const QString& text, bool read_only) {
    auto* e = new QtPlainEdit(text, parent);
    e->setReadOnly(read_only);
    // A read-only field is written by code only, often and much (the
    // output pane): it keeps no history to undo.
    e->setUndoRedoEnabled(!read_only);
    return e;
}

QString qt_multiline_text(const QPlainTextEdit* e) {
    // The raw text keeps what was put in (a no-break space stays one);
    // only the blocks' separators become line ends.
    QString t = e->document()->toRawText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return t;
}

void QtNative::select_text(NativeWnd w, int from, int to) {
    if (QLineEdit* e = as_line(*d_, w)) {
        // A negative length leaves the caret at the start, as asked.
        const int a = line_position(e, from), b = line_position(e, to);
        e->setSelection(a, b - a);
    } else if (QtPlainEdit* p = as_plain(*d_, w)) {
        QTextCursor c(p->document());
        c.setPosition(p->position_of(from));
        c.setPosition(p->position_of(to), QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

NativeSel QtNative::text_selection(NativeWnd w) const {
    if (const QLineEdit* e = as_line(*d_, w)) {
        if (!e->hasSelectedText()) {
            const int c = line_bytes(e, e->cursorPosition());
            return {c, c};
        }
        return {line_bytes(e, e->selectionStart()), line_bytes(e, e->selectionEnd())};
    }
    if (const QtPlainEdit* p = as_plain(*d_, w)) {
        const QTextCursor c = p->textCursor();
        return {clamp_int(p->bytes_at(c.selectionStart())), clamp_int(p->bytes_at(c.selectionEnd()))};
    }
    return {};
}

int QtNative::text_length(NativeWnd w) const {
    if (const QLineEdit* e = as_line(*d_, w)) return line_bytes(e, static_cast<int>(e->text().size()));
    if (const QtPlainEdit* p = as_plain(*d_, w)) return clamp_int(p->total_bytes());
    return static_cast<int>(text(w).size());
}

void QtNative::replace_selection(NativeWnd w, std::string_view text) {
    QtWin* win = d_->find(w);
    if (!win || !win->outer) return;
    // An edit by code: the parent hears nothing of it.
    const QSignalBlocker quiet(win->outer.data());
    if (QLineEdit* e = as_line(*d_, w)) {
        e->insert(qs(text));
    } else if (QtPlainEdit* p = as_plain(*d_, w)) {
        QTextCursor c = p->textCursor();
        c.insertText(qs(text));
        p->setTextCursor(c);
        p->document()->setModified(true);
    }
}

bool QtNative::text_op(NativeWnd w, NativeTextOp op) {
    QtWin* win = d_->find(w);
    if (!win || !win->outer) return false;
    const QSignalBlocker quiet(win->outer.data());
    if (QLineEdit* e = as_line(*d_, w)) {
        const bool secret = e->echoMode() != QLineEdit::Normal;
        switch (op) {
        case NativeTextOp::clear:
            if (!e->hasSelectedText() || e->isReadOnly()) return false;
            e->del();
            return true;
        case NativeTextOp::copy:
            // Qt never copies what a password field hides.
            if (!e->hasSelectedText() || secret) return false;
            e->copy();
            return true;
        case NativeTextOp::cut:
            if (!e->hasSelectedText() || secret || e->isReadOnly()) return false;
            e->cut();
            return true;
        case NativeTextOp::paste:
            if (e->isReadOnly() || QApplication::clipboard()->text().isEmpty()) return false;
            e->paste();
            return true;
        case NativeTextOp::undo:
            if (!e->isUndoAvailable()) return false;
            e->undo();
            return true;
        case NativeTextOp::redo:
            if (!e->isRedoAvailable()) return false;
            e->redo();
            return true;
        }
        return false;
    }
    QtPlainEdit* p = as_plain(*d_, w);
    if (!p) return false;
    const bool selection = p->textCursor().hasSelection();
    switch (op) {
    case NativeTextOp::clear: {
        if (!selection || p->isReadOnly()) return false;
        QTextCursor c = p->textCursor();
        c.removeSelectedText();
        p->setTextCursor(c);
        return true;
    }
    case NativeTextOp::copy:
        if (!selection) return false;
        p->copy();
        return true;
    case NativeTextOp::cut:
        if (!selection || p->isReadOnly()) return false;
        p->cut();
        return true;
    case NativeTextOp::paste:
        if (p->isReadOnly() || QApplication::clipboard()->text().isEmpty()) return false;
        p->paste();
        return true;
    case NativeTextOp::undo:
        if (!p->document()->isUndoAvailable()) return false;
        p->undo();
        return true;
    case NativeTextOp::redo:
        if (!p->document()->isRedoAvailable()) return false;
        p->redo();
        return true;
    }
    return false;
}

void QtNative::text_move(NativeWnd w, NativeCaretMove move, bool extend) {
    if (QLineEdit* e = as_line(*d_, w)) {
        // One line: up and down go nowhere.
        if (move == NativeCaretMove::line_start) e->home(extend);
        if (move == NativeCaretMove::line_end) e->end(extend);
        return;
    }
    QtPlainEdit* p = as_plain(*d_, w);
    if (!p) return;
    QTextCursor::MoveOperation op = QTextCursor::NoMove;
    switch (move) {
    case NativeCaretMove::line_up: op = QTextCursor::Up; break;
    case NativeCaretMove::line_down: op = QTextCursor::Down; break;
    case NativeCaretMove::line_start: op = QTextCursor::StartOfLine; break;
    case NativeCaretMove::line_end: op = QTextCursor::EndOfLine; break;
    }
    p->moveCursor(op, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
}

void QtNative::scroll_lines(NativeWnd w, int lines) {
    if (QtPlainEdit* p = as_plain(*d_, w)) {
        QScrollBar* bar = p->verticalScrollBar();
        bar->setValue(bar->value() + lines);
    }
}

int QtNative::first_visible_line(NativeWnd w) const {
    const QtPlainEdit* p = as_plain(*d_, w);
    return p ? p->verticalScrollBar()->value() : 0;
}

void QtNative::set_modified(NativeWnd w, bool on) {
    if (QLineEdit* e = as_line(*d_, w)) e->setModified(on);
    else if (QtPlainEdit* p = as_plain(*d_, w)) p->document()->setModified(on);
}

bool QtNative::is_modified(NativeWnd w) const {
    if (const QLineEdit* e = as_line(*d_, w)) return e->isModified();
    if (const QtPlainEdit* p = as_plain(*d_, w)) return p->document()->isModified();
    return false;
}

void QtNative::set_read_only(NativeWnd w, bool on) {
    if (QLineEdit* e = as_line(*d_, w)) {
        e->setReadOnly(on);
    } else if (QtPlainEdit* p = as_plain(*d_, w)) {
        p->setReadOnly(on);
        p->setUndoRedoEnabled(!on);
    }
}

void QtNative::set_password(NativeWnd w, bool on) {
    if (QLineEdit* e = as_line(*d_, w)) e->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

bool QtNative::is_password(NativeWnd w) const {
    const QLineEdit* e = as_line(*d_, w);
    return e && e->echoMode() == QLineEdit::Password;
}

void QtNative::set_wrap(NativeWnd w, int columns) {
    if (QtPlainEdit* p = as_plain(*d_, w)) p->set_columns(columns < 0 ? -1 : columns);
}

void QtNative::set_text_margins(NativeWnd w, int left, int top, int right, int bottom) {
    if (QLineEdit* e = as_line(*d_, w)) e->setTextMargins(left, top, right, bottom);
    else if (QtPlainEdit* p = as_plain(*d_, w)) p->set_margins(left, top, right, bottom);
}

void QtNative::set_text_colors(NativeWnd w, NativeColor text, NativeColor background) {
    QtWin* win = d_->find(w);
    if (!win || (win->kind != NativeKind::edit && win->kind != NativeKind::multiline)) return;
    QWidget* o = win->outer;
    QPalette pal = o->palette();
    pal.setColor(QPalette::Text, QColor::fromRgb(text));
    pal.setColor(QPalette::Base, QColor::fromRgb(background));
    o->setPalette(pal);
}

std::string QtNative::shown_text(NativeWnd w) const {
    const QtPlainEdit* p = as_plain(*d_, w);
    if (!p || p->lineWrapMode() == QPlainTextEdit::NoWrap) return text(w);
    const auto* layout = qobject_cast<QPlainTextDocumentLayout*>(p->document()->documentLayout());
    QString out;
    out.reserve(p->document()->characterCount() + p->document()->blockCount());
    for (QTextBlock b = p->document()->firstBlock(); b.isValid(); b = b.next()) {
        if (b != p->document()->firstBlock()) out += QLatin1Char('\n');
        if (layout) layout->ensureBlockLayout(b);
        const QString line = b.text();
        const QTextLayout* tl = b.layout();
        int from = 0;
        for (int i = 1; tl && i < tl->lineCount(); ++i) {
            const int at = tl->lineAt(i).textStart();
            out += QStringView(line).mid(from, at - from);
            out += QLatin1Char('\n');
            from = at;
        }
        out += QStringView(line).mid(from);
    }
    return out.toUtf8().toStdString();
}

void QtNative::text_find_dialog(NativeWnd w, bool replace) {
    QtWin* win = d_->find(w);
    if (!win || (win->kind != NativeKind::edit && win->kind != NativeKind::multiline)) return;
    QWidget* field = win->outer;
    // One at a time per field, made afresh for what is asked now.
    delete field->findChild<QtFindDialog*>(QStringLiteral("text_find"), Qt::FindDirectChildrenOnly);
    auto* dlg = new QtFindDialog(field, replace);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void QtNative::accept_drops(NativeWnd w, bool on) {
    QtWin* win = d_->find(w);
    if (!win || !win->outer) return;
    win->drops = on;
    // A field keeps taking the text dragged within it.
    if (!on && (win->kind == NativeKind::edit || win->kind == NativeKind::multiline)) return;
    win->outer->setAcceptDrops(on);
    // A scroll area's drops arrive at its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(win->outer.data())) area->viewport()->setAcceptDrops(on);
}

std::string QtNative::clipboard_text() const { return QApplication::clipboard()->text().toStdString(); }
void QtNative::set_clipboard_text(std::string_view text) { QApplication::clipboard()->setText(qs(text)); }
