// Lists and combo boxes line by line: inserting, removing, the
// selection of a multiple-selection list, and its scrolling.  Every change
// is made with the widget's signals blocked: only what the user does is
// reported to the parent.

#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>

#include "platform/qt/qt_native_p.h"

namespace {

// A string_view need not end in a zero byte, so its length goes along with the pointer.
QString to_q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The kind says which widget class `outer` holds, so a static cast is enough. Null stands for an
// unknown handle as well as another kind, and the callers below then do nothing or return their
// empty value.
QListWidget* as_list(const QtWin* win) {
    return win && win->kind == NativeKind::list ? static_cast<QListWidget*>(win->outer.data()) : nullptr;
}

QComboBox* as_combo(const QtWin* win) {
    return win && win->kind == NativeKind::combo ? static_cast<QComboBox*>(win->outer.data()) : nullptr;
}

// An index past the end (or negative) appends.
int insert_position(int index, int count) { return index < 0 || index > count ? count : index; }

}  // namespace

// With three lines, index 1 puts the text before the second line, while -1 and 7 both append it at
// position 3.
void QtNative::list_insert(NativeWnd w, int index, std::string_view text) {
    QtWin* win = d_->find(w);
    if (QListWidget* l = as_list(win)) {
        const QSignalBlocker quiet(l);
        l->insertItem(insert_position(index, l->count()), to_q(text));
    } else if (QComboBox* c = as_combo(win)) {
        const QSignalBlocker quiet(c);
        c->insertItem(insert_position(index, c->count()), to_q(text));
    }
}

void QtNative::list_remove(NativeWnd w, int index) {
    QtWin* win = d_->find(w);
    if (QListWidget* l = as_list(win)) {
        if (index < 0 || index >= l->count()) return;
        const QSignalBlocker quiet(l);
        // The selection model's signals come from another object.
        const QSignalBlocker quiet_model(l->selectionModel());
        // takeItem only detaches the line and hands it to the caller, so it must be deleted here.
        delete l->takeItem(index);
    } else if (QComboBox* c = as_combo(win)) {
        if (index < 0 || index >= c->count()) return;
        const QSignalBlocker quiet(c);
        c->removeItem(index);
    }
}

// An empty string comes back for an empty line, a bad index and a window that is no list, so the
// result alone does not tell them apart.
std::string QtNative::list_text(NativeWnd w, int index) const {
    const QtWin* win = d_->find(w);
    if (const QListWidget* l = as_list(win)) {
        if (const QListWidgetItem* it = l->item(index)) return it->text().toStdString();
    } else if (const QComboBox* c = as_combo(win)) {
        if (index >= 0 && index < c->count()) return c->itemText(index).toStdString();
    }
    return {};
}

void QtNative::list_set_selected(NativeWnd w, int index, bool on) {
    QtWin* win = d_->find(w);
    if (QListWidget* l = as_list(win)) {
        const QSignalBlocker quiet(l);
        const QSignalBlocker quiet_model(l->selectionModel());
        if (l->selectionMode() != QAbstractItemView::ExtendedSelection) {
            // One selected line: it is the current one.
            if (index >= 0 && index < l->count()) l->setCurrentRow(on ? index : -1);
            else if (index == -1 && !on) l->setCurrentRow(-1);
            return;
        }
        // In a multiple-selection list -1 means every line at once. Other indexes change one line
        // and leave the rest as they were.
        if (index == -1) {
            if (on) l->selectAll();
            else l->clearSelection();
            return;
        }
        if (QListWidgetItem* it = l->item(index)) it->setSelected(on);
    } else if (QComboBox* c = as_combo(win)) {
        const QSignalBlocker quiet(c);
        if (on && index >= 0 && index < c->count()) c->setCurrentIndex(index);
        else if (!on && (index == -1 || index == c->currentIndex())) c->setCurrentIndex(-1);
    }
}

// Gives the rows in ascending order. A single-selection list or a combo box gives one row at most,
// its current one.
std::vector<int> QtNative::list_selection(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    std::vector<int> out;
    if (const QListWidget* l = as_list(win)) {
        if (l->selectionMode() != QAbstractItemView::ExtendedSelection) {
            if (l->currentRow() >= 0) out.push_back(l->currentRow());
            return out;
        }
        // The selection model promises no order: lines picked as 5 and then 2 must still come out
        // as 2, 5, hence the sort.
        for (const QModelIndex& i : l->selectionModel()->selectedRows()) out.push_back(i.row());
        std::sort(out.begin(), out.end());
    } else if (const QComboBox* c = as_combo(win)) {
        if (c->currentIndex() >= 0) out.push_back(c->currentIndex());
    }
    return out;
}

int QtNative::list_top(NativeWnd w) const {
    const QListWidget* l = as_list(d_->find(w));
    if (!l || l->count() == 0) return 0;
    // The line under a point just inside the viewport's corner is the top one, even if it is
    // partly scrolled out.
    const QModelIndex top = l->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void QtNative::list_set_top(NativeWnd w, int index) {
    QListWidget* l = as_list(d_->find(w));
    // An empty list must leave here: the clamp below would get an upper bound of -1, under its
    // lower bound. With ten lines, index 50 becomes 9.
    if (!l || l->count() == 0) return;
    const QSignalBlocker quiet(l);
    l->scrollToItem(l->item(std::clamp(index, 0, l->count() - 1)), QAbstractItemView::PositionAtTop);
}

// The first row stands for all rows. An empty list has no row to measure, so the height of its
// font takes over.
int QtNative::list_row_height(NativeWnd w) const {
    const QtWin* win = d_->find(w);
    if (const QListWidget* l = as_list(win)) {
        const int h = l->count() > 0 ? l->sizeHintForRow(0) : -1;
        return h > 0 ? h : QFontMetrics(l->font()).height();
    }
    if (const QComboBox* c = as_combo(win)) return QFontMetrics(c->font()).height();
    return 0;
}
