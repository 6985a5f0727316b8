// The virtual list: a list view over a model that keeps only the number
// of rows and asks the window's source for a row's text when it shows it.
// All rows have one height, so the view never measures rows it does not
// show, and a list of any length costs the same to show.
//
// While redraw is off the list gathers what code tells it (rows inserted,
// removed, changed; selection, caret and top row) in a state of its own
// and hands the view the result when redraw comes back: the few row
// operations themselves, or one reset when there were many, so that an
// update that touched thousands of rows is not thousands of model signals.
// Whatever code does is done with the view's notifications muted: only
// the user's clicks and keys reach the parent.
//
// A plain list given tab stops draws its lines with the virtual list's
// rows' delegate.

#include <QAbstractListModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

#include "platform/qt/qt_native_p.h"

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The row count changes between Qt's begin and end calls, because views and the selection model
// use those signals to move their own indexes. Row arguments are taken as given: VListView's
// Insert, Remove and Changed clip them first.
class VListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
        // Nothing is cached here: the source is asked on each call, so new text shows at the next
        // paint. Without a source the answer is an empty variant, even when rows is above zero.
        if (!source || !index.isValid() || index.row() >= rows) return {};
        return qs(source->row_text(index.row()));
    }

    void Reset(NativeListSource* s, int n) {
        beginResetModel();
        source = s;
        rows = n;
        endResetModel();
    }
    void Insert(int row, int count) {
        // Qt takes the last row inclusively: 2 rows at 3 are announced as 3 to 4. A count of 0
        // would put the end before the start, so callers must drop it.
        beginInsertRows({}, row, row + count - 1);
        rows += count;
        endInsertRows();
    }
    void Remove(int row, int count) {
        beginRemoveRows({}, row, row + count - 1);
        rows -= count;
        endRemoveRows();
    }
    void Changed(int first, int last) { emit dataChanged(index(first), index(last), {Qt::DisplayRole}); }

    // Not owned. It has to stay alive until Reset replaces it, since a paint can call it at any
    // time.
    NativeListSource* source = nullptr;
    int rows = 0;
};

// Rows drawn with the list's tab stops: a tab moves to the first stop past
// the text before it (every eight average characters beyond the last).
class VListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the row without its text (background, selection, focus), then the text goes
    // on top piece by piece, split at the tabs. x runs along the row, and stops are measured from
    // left, not from the edge of the widget.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        p->save();
        p->setPen(opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics fm(opt.font);
        const int left = opt.rect.left() + 2;
        // At least 1, because it is a divisor below.
        const int step = std::max(1, fm.averageCharWidth() * 8);
        int x = left;
        const QStringList pieces = text.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                const int at = x - left;
                // Finds the first stop strictly greater than the position, so text that ends
                // exactly on a stop moves on to the next one. The binary search needs stops in
                // ascending order.
                auto stop = std::upper_bound(stops.begin(), stops.end(), at);
                if (stop != stops.end()) {
                    x = left + *stop;
                } else {
                    const int base = stops.empty() ? 0 : stops.back();
                    // With stops 40 and 100, a step of 56 and text ending at 130, this gives (30 /
                    // 56 + 1) * 56 = 56 past the last stop, so 156. The added 1 makes a tab always
                    // move forward, even from exactly 100.
                    x = left + base + ((std::max(at - base, 0) / step) + 1) * step;
                }
            }
            // Past the right edge the width becomes 0 rather than negative.
            const QRect r(x, opt.rect.top(), std::max(0, opt.rect.right() - x), opt.rect.height());
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pieces[i]);
            x += fm.horizontalAdvance(pieces[i]);
        }
        // Undoes the pen, which would otherwise carry over to what is painted next with this
        // painter.
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        (void)index;
        // Computed from the font alone, so laying out never asks the source for a text. The width
        // is a token 1 and says nothing about how long the text is.
        return {1, RowHeight(option.font)};
    }

    static int RowHeight(const QFont& font) { return QFontMetrics(font).height() + 2; }

    // Pixels from the left edge of the text, sorted ascending by whoever sets them.
    std::vector<int> stops;
};

// Rows as sorted inclusive ranges: the selection while changes are gathered.
using Ranges = std::vector<std::pair<int, int>>;

// Shifts the selection for rows put in before row. Selected 2 to 6 with 2 rows inserted at 4
// becomes 2 to 3 and 6 to 8; a range starting exactly at row moves down whole.
void ranges_insert(Ranges& rs, int row, int count) {
    Ranges out;
    for (auto [a, b] : rs) {
        if (b < row) out.emplace_back(a, b);
        else if (a >= row) out.emplace_back(a + count, b + count);
        else {
            // An insertion inside a run splits it: the new rows are not selected.
            out.emplace_back(a, row - 1);
            out.emplace_back(row + count, b + count);
        }
    }
    rs = std::move(out);
}

// Clips each range to the rows that stay and renumbers it. Selected 2 to 8 with 3 rows removed at
// 4 becomes 2 to 5.
void ranges_remove(Ranges& rs, int row, int count) {
    const int end = row + count;   // past the last removed
    Ranges out;
    for (auto [a, b] : rs) {
        int na = a < row ? a : (a >= end ? a - count : row);
        int nb = b < row ? b : (b >= end ? b - count : row - 1);
        // A range that lay wholly inside the removed rows comes out as row to row - 1, which is
        // empty.
        if (na > nb) continue;
        // Removing the gap between two ranges makes them touch: 1 to 3 and 6 to 8 without rows 4
        // and 5 become 1 to 6. Joining them keeps one form for each selection, which
        // SetViewSelection's comparison relies on.
        if (!out.empty() && out.back().second + 1 >= na) out.back().second = std::max(out.back().second, nb);
        else out.emplace_back(na, nb);
    }
    rs = std::move(out);
}

// Cuts first to last out of the ranges, then adds it back as one range when on is true. Turning 4
// to 6 off in 2 to 9 leaves 2 to 3 and 7 to 9; turning it on again joins the three pieces back
// into 2 to 9.
void ranges_set(Ranges& rs, int first, int last, bool on) {
    Ranges out;
    for (auto [a, b] : rs) {
        if (b < first || a > last) {
            out.emplace_back(a, b);
            continue;
        }
        if (a < first) out.emplace_back(a, first - 1);
        if (b > last) out.emplace_back(last + 1, b);
    }
    if (on) out.emplace_back(first, last);
    // The new range was appended at the end, and the merge below looks at neighbours only, so the
    // order has to be restored first.
    std::sort(out.begin(), out.end());
    Ranges merged;
    for (auto r : out) {
        if (!merged.empty() && merged.back().second + 1 >= r.first)
            merged.back().second = std::max(merged.back().second, r.second);
        else merged.push_back(r);
    }
    rs = std::move(merged);
}

int shift_insert(int at, int row, int count) { return at >= row ? at + count : at; }
// Gives -1 when the row itself was removed, so a caret on it is lost rather than moved to a
// neighbour. With rows 4 to 6 removed, 8 becomes 5 and 5 becomes -1.
int shift_remove(int at, int row, int count) {
    if (at < row) return at;
    return at >= row + count ? at - count : -1;
}

// Works in two modes. With gathering_ false, calls act on the model and Qt shifts selection and
// current row itself; with it true, they act on gathered_ while the model keeps its old rows. A
// new method that changes or reads rows has to handle both.
class VListView : public QListView {
public:
    VListView(QtNative::Impl& d, QWidget* parent, std::uint32_t style)
        : QListView(parent), d_(d), style_(style), delegate_(this) {
        setModel(&model_);
        setItemDelegate(&delegate_);
        // Lets the view take one row's size for all of them; without it a layout would ask for a
        // size hint row by row.
        setUniformItemSizes(true);
        setLayoutMode(QListView::SinglePass);
        // Makes the scroll bar's value a row number, which ViewTop and SetViewTop depend on.
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        setSelectionMode((style & NS_MULTI_SELECT) ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextElideMode(Qt::ElideNone);
        // Connected after setModel, because that call gives the view a new selection model; an
        // earlier connection would listen to the wrong object.
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (quiet_ == 0) Notify(NC_SELCHANGE);
        });
        connect(this, &QAbstractItemView::doubleClicked, this, [this] {
            if (quiet_ == 0) Notify(NC_DBLCLK);
        });
    }

    // Code's changes: the view's own signals are not the user's.
    struct Quiet {
        // A counter rather than a flag, so scopes can nest, and the destructor ends the silence on
        // early returns too.
        explicit Quiet(VListView& v) : v(v) { ++v.quiet_; }
        ~Quiet() { --v.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
        VListView& v;
    };

    // A new source drops selection, caret and scroll position, as the old row numbers mean nothing
    // in it. While gathering, the recorded operations go as well, and the reset mark makes Record
    // ignore later ones: the final row count is enough.
    void SetSource(NativeListSource* source, int rows) {
        Quiet q(*this);
        rows = std::max(0, rows);
        if (gathering_) {
            gathered_.source = source;
            gathered_.rows = rows;
            gathered_.reset = true;
            gathered_.ops.clear();
            gathered_.sel.clear();
            gathered_.caret = -1;
            gathered_.top = 0;
            return;
        }
        model_.Reset(source, rows);
        verticalScrollBar()->setValue(0);
    }

    void Insert(int row, int count) {
        if (count <= 0) return;
        Quiet q(*this);
        // A row past the end appends, and a negative one inserts at the top.
        row = std::clamp(row, 0, Count());
        if (!gathering_) return model_.Insert(row, count);
        Record({Op::insert, row, count});
        gathered_.rows += count;
        ranges_insert(gathered_.sel, row, count);
        gathered_.caret = gathered_.caret < 0 ? -1 : shift_insert(gathered_.caret, row, count);
        // Rows put in above the top row push it down; at the top row they
        // become the top.
        if (row < gathered_.top) gathered_.top += count;
    }

    void Remove(int row, int count) {
        const int n = Count();
        if (row < 0 || row >= n || count <= 0) return;
        // Trims a run that goes past the end: with 10 rows, removing 5 at 8 removes 2.
        count = std::min(count, n - row);
        Quiet q(*this);
        if (!gathering_) return model_.Remove(row, count);
        Record({Op::remove, row, count});
        gathered_.rows -= count;
        ranges_remove(gathered_.sel, row, count);
        if (gathered_.caret >= 0) gathered_.caret = shift_remove(gathered_.caret, row, count);
        // Keeps the same row on top where it survives. After removing 5 rows at 10, a top of 20
        // becomes 15, while a top of 12, itself removed, becomes 10.
        if (gathered_.top >= row + count) gathered_.top -= count;
        else if (gathered_.top > row) gathered_.top = row;
    }

    void Changed(int first, int last) {
        first = std::max(first, 0);
        // In an empty list last becomes -1, so the check below returns.
        last = std::min(last, Count() - 1);
        if (first > last) return;
        Quiet q(*this);
        if (!gathering_) return model_.Changed(first, last);
        Record({Op::change, first, last - first + 1});
    }

    // While gathering this is the count the caller has built up, not what the model holds, so row
    // numbers in later calls are checked against the caller's own picture.
    [[nodiscard]] int Count() const { return gathering_ ? gathered_.rows : model_.rows; }

    void SetRedraw(bool on) {
        // Calls do not nest: a second off changes nothing, and one on ends the gathering however
        // many offs came before.
        if (on == !gathering_) return;
        Quiet q(*this);
        if (!on) {
            gathering_ = true;
            gathered_ = {};
            // The snapshot starts out equal to the view, so later calls have only to apply their
            // own change to it.
            gathered_.rows = model_.rows;
            gathered_.source = model_.source;
            gathered_.sel = ViewSelection();
            const QModelIndex cur = currentIndex();
            gathered_.caret = cur.isValid() ? cur.row() : -1;
            gathered_.top = ViewTop();
            setUpdatesEnabled(false);
            return;
        }
        // From here Count and the other readers answer from the model again, including when they
        // are called from signals raised during the replay.
        gathering_ = false;
        Gathered g = std::move(gathered_);
        gathered_ = {};
        if (g.reset) {
            model_.Reset(g.source, g.rows);
        } else {
            int lo = -1, hi = -1;
            // Inserts and removes are replayed in the order they came, since each row number
            // counts on the ones before it. After 2 rows inserted at 0, row 5 is what used to be
            // row 3.
            for (const Op& op : g.ops) {
                switch (op.kind) {
                case Op::insert: model_.Insert(op.row, op.count); break;
                case Op::remove: model_.Remove(op.row, op.count); break;
                case Op::change:
                    lo = lo < 0 ? op.row : std::min(lo, op.row);
                    hi = std::max(hi, op.row + op.count - 1);
                    break;
                }
            }
            if (lo >= 0) model_.Changed(lo, std::min(hi, model_.rows - 1));
        }
        // The rows must be in place first, as these three drop or limit what lies outside the
        // model. The top row comes last because a new current index can make the view scroll to
        // it.
        SetViewSelection(g.sel);
        SetViewCaret(g.caret);
        SetViewTop(g.top);
        setUpdatesEnabled(true);
        viewport()->update();
    }

    void Select(int first, int last, bool on) {
        first = std::max(first, 0);
        last = std::min(last, Count() - 1);
        if (first > last) return;
        Quiet q(*this);
        if (gathering_) return ranges_set(gathered_.sel, first, last, on);
        // Adds or takes away just these rows and leaves the rest of the selection as it is.
        selectionModel()->select(QItemSelection(model_.index(first), model_.index(last)),
                                 on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }

    // One entry per selected row, ascending, since the ranges are sorted and do not overlap: 2 to
    // 4 and 7 give 2, 3, 4, 7.
    [[nodiscard]] std::vector<int> Selection() const {
        const Ranges rs = gathering_ ? gathered_.sel : ViewSelection();
        std::vector<int> out;
        for (auto [a, b] : rs)
            for (int i = a; i <= b; ++i) out.push_back(i);
        return out;
    }

    [[nodiscard]] int Caret() const {
        if (gathering_) return gathered_.caret;
        const QModelIndex cur = currentIndex();
        return cur.isValid() ? cur.row() : -1;
    }
    void SetCaret(int row) {
        Quiet q(*this);
        if (gathering_) gathered_.caret = row >= 0 && row < gathered_.rows ? row : -1;
        else SetViewCaret(row);
    }
    // Not const, because ViewTop may have to run a pending layout.
    [[nodiscard]] int Top() { return gathering_ ? gathered_.top : ViewTop(); }
    void SetTop(int row) {
        Quiet q(*this);
        if (gathering_) gathered_.top = std::clamp(row, 0, std::max(0, gathered_.rows - 1));
        else SetViewTop(row);
    }
    [[nodiscard]] int RowHeight() const { return VListDelegate::RowHeight(font()); }
    void SetTabStops(const std::vector<int>& stops) {
        delegate_.stops = stops;
        // Sorted here because the delegate searches the stops by bisection; callers may pass them
        // in any order.
        std::sort(delegate_.stops.begin(), delegate_.stops.end());
        viewport()->update();
    }

protected:
    // With NS_KEY_NOTIFY, Return and Enter send the same code as a double click. These keys and
    // Delete end here and do not reach QListView's own handling.
    void keyPressEvent(QKeyEvent* e) override {
        if ((style_ & NS_KEY_NOTIFY) && quiet_ == 0) {
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return Notify(NC_DBLCLK);
            if (e->key() == Qt::Key_Delete) return Notify(NC_DELETE);
        }
        QListView::keyPressEvent(e);
    }

private:
    // The row is numbered as the list stood when the operation was recorded, after those before
    // it.
    struct Op {
        enum Kind { insert, remove, change } kind;
        int row, count;
    };
    struct Gathered {
        NativeListSource* source = nullptr;
        int rows = 0;
        bool reset = false;        // too many operations: one reset instead
        std::vector<Op> ops;
        Ranges sel;
        int caret = -1;
        int top = 0;
    };
    // More operations than this are handed on as one reset.
    static constexpr size_t kMaxOps = 32;

    // Joins an operation only with the one just before it, as skipping over others would change
    // what its row number means. The 33rd separate operation turns the whole batch into a reset.
    void Record(Op op) {
        if (gathered_.reset) return;
        std::vector<Op>& ops = gathered_.ops;
        if (!ops.empty() && ops.back().kind == op.kind) {
            Op& b = ops.back();
            // Neighbouring rows of one kind are one operation.
            if ((op.kind == Op::remove && op.row == b.row) ||
                (op.kind != Op::remove && op.row == b.row + b.count)) {
                b.count += op.count;
                return;
            }
        }
        ops.push_back(op);
        if (ops.size() > kMaxOps) {
            gathered_.reset = true;
            ops.clear();
        }
    }

    void Notify(int code) {
        // A view not entered in by_widget gives 0, and nothing is sent.
        if (NativeWnd h = d_.by_widget.value(this, 0)) d_.notify(h, code);
    }

    // Qt may hold the selection as unordered or touching ranges. Sorting and joining gives the
    // same form the ranges functions produce, so two selections can be compared directly.
    [[nodiscard]] Ranges ViewSelection() const {
        Ranges rs;
        for (const QItemSelectionRange& r : selectionModel()->selection()) rs.emplace_back(r.top(), r.bottom());
        std::sort(rs.begin(), rs.end());
        Ranges merged;
        for (auto r : rs) {
            if (!merged.empty() && merged.back().second + 1 >= r.first)
                merged.back().second = std::max(merged.back().second, r.second);
            else merged.push_back(r);
        }
        return merged;
    }
    void SetViewSelection(const Ranges& rs) {
        if (rs == ViewSelection()) return;
        QItemSelection sel;
        for (auto [a, b] : rs)
            if (a <= b && b < model_.rows) sel.select(model_.index(a), model_.index(b));
        selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    }
    void SetViewCaret(int row) {
        // A row outside the list gives an invalid index, which leaves the view with no current
        // row.
        const QModelIndex i = row >= 0 && row < model_.rows ? model_.index(row) : QModelIndex();
        if (i == currentIndex()) return;
        // NoUpdate moves the caret without touching the selection.
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    int ViewTop() {
        executeDelayedItemsLayout();
        return verticalScrollBar()->value();
    }
    void SetViewTop(int row) {
        // A pending layout would leave the scroll bar with its old range, and setValue would limit
        // the row to that.
        executeDelayedItemsLayout();
        verticalScrollBar()->setValue(std::max(0, row));
    }

    QtNative::Impl& d_;
    std::uint32_t style_;
    VListModel model_;
    VListDelegate delegate_;
    int quiet_ = 0;
    bool gathering_ = false;
    Gathered gathered_;
};

// The cast is unchecked, so the kind has to be tested before it. A null result makes the callers
// below do nothing or return their empty value.
VListView* view_of(QtNative::Impl& d, NativeWnd w) {
    QtWin* win = d.find(w);
    if (!win || win->kind != NativeKind::vlist) return nullptr;
    return static_cast<VListView*>(win->outer.data());
}

}  // namespace

QWidget* QtNative::Impl::make_vlist(QWidget* parent, const NativeCreate& params) {
    auto* v = new VListView(*this, parent, params.style);
    // Screen readers (and the window tests, through AT-SPI) find the list
    // by the name code gave it; its rows are named by the model's text.
    v->setAccessibleName(qs(params.name));
    return v;
}

void QtNative::vlist_set_source(NativeWnd w, NativeListSource* source, int rows) {
    if (VListView* v = view_of(*d_, w)) v->SetSource(source, rows);
}

void QtNative::vlist_insert(NativeWnd w, int row, int count) {
    if (VListView* v = view_of(*d_, w)) v->Insert(row, count);
}

void QtNative::vlist_remove(NativeWnd w, int row, int count) {
    if (VListView* v = view_of(*d_, w)) v->Remove(row, count);
}

void QtNative::vlist_changed(NativeWnd w, int first, int last) {
    if (VListView* v = view_of(*d_, w)) v->Changed(first, last);
}

// An unknown window counts as an empty list.
int QtNative::vlist_count(NativeWnd w) const {
    VListView* v = view_of(*d_, w);
    return v ? v->Count() : 0;
}

void QtNative::vlist_set_redraw(NativeWnd w, bool on) {
    if (VListView* v = view_of(*d_, w)) v->SetRedraw(on);
}

void QtNative::vlist_select(NativeWnd w, int first, int last, bool on) {
    if (VListView* v = view_of(*d_, w)) v->Select(first, last, on);
}

std::vector<int> QtNative::vlist_selection(NativeWnd w) const {
    VListView* v = view_of(*d_, w);
    return v ? v->Selection() : std::vector<int>{};
}

// -1 stands both for no caret and for a window that is not a virtual list.
int QtNative::vlist_caret(NativeWnd w) const {
    VListView* v = view_of(*d_, w);
    return v ? v->Caret() : -1;
}

void QtNative::vlist_set_caret(NativeWnd w, int row) {
    if (VListView* v = view_of(*d_, w)) v->SetCaret(row);
}

int QtNative::vlist_top(NativeWnd w) const {
    VListView* v = view_of(*d_, w);
    return v ? v->Top() : 0;
}

void QtNative::vlist_set_top(NativeWnd w, int row) {
    if (VListView* v = view_of(*d_, w)) v->SetTop(row);
}

int QtNative::vlist_row_height(NativeWnd w) const {
    VListView* v = view_of(*d_, w);
    return v ? v->RowHeight() : 0;
}

void QtNative::vlist_set_tab_stops(NativeWnd w, const std::vector<int>& stops) {
    if (VListView* v = view_of(*d_, w)) v->SetTabStops(stops);
}

void QtNative::list_set_tab_stops(NativeWnd w, const std::vector<int>& stops) {
    QtWin* win = d_->find(w);
    if (!win || win->kind != NativeKind::list || !win->outer) return;
    auto* view = static_cast<QListView*>(win->outer.data());
    auto* delegate = dynamic_cast<VListDelegate*>(view->itemDelegate());
    if (!delegate) {
        // Made on the first call and reused after that. The view does not own a delegate set on
        // it, so making the view its parent is what gets it deleted.
        delegate = new VListDelegate(view);
        view->setItemDelegate(delegate);
    }
    delegate->stops = stops;
    std::sort(delegate->stops.begin(), delegate->stops.end());
    view->viewport()->update();
}
