// Item windows: a widget that hands its painting and mouse to the
// receiver, and the mouse capture, cursors, drag feedback, scroll bar, key
// observers, images and the status gauge.

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include <QLayout>
#include <QMainWindow>
#include <QToolBar>

#include "platform/qt/qt_native_p.h"

namespace {

// The view need not end in a zero byte, so its length goes along. The bytes are read as UTF-8.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 gives (255, 128, 0).
// Higher bits are dropped and the colour is opaque.
QColor qcolor(NativeColor c) {
    return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF));
}

// A rectangle with a negative width or height becomes an empty one at the same corner.
QRect qrect(const NativeRect& r) { return QRect(r.left, r.top, std::max(0, r.width()), std::max(0, r.height())); }

// Turns the receiver's drawing calls into calls on a borrowed QPainter. It holds references only,
// so it is good just for the on_paint call that ItemWidget::paintEvent makes with it.
class QtPainter final : public NativePainter {
public:
    QtPainter(QPainter& p, const QRect& update) : p_(p), update_(update) {}

    [[nodiscard]] NativeRect update_rect() const override {
        // Right and bottom lie one past the last pixel, so they are summed from the size: left 10
        // and width 5 give 15, where QRect::right() would give 14.
        return {update_.left(), update_.top(), update_.left() + update_.width(), update_.top() + update_.height()};
    }
    void fill_rect(const NativeRect& r, NativeColor c) override {
        if (r.width() > 0 && r.height() > 0) p_.fillRect(qrect(r), qcolor(c));
    }
    void line(int x1, int y1, int x2, int y2, NativeColor c) override {
        // The end point lies outside the line: one pixel rectangle per
        // covered pixel, so that no pen geometry adds or drops one.
        if (x1 == x2 && y1 == y2) return;
        const QColor col = qcolor(c);
        if (y1 == y2) {
            // The start pixel is covered and the end pixel is not, in both directions. From 2 to
            // 5: l = 2, r = 5, pixels 2, 3, 4. From 5 to 2: l = min(5, 3) = 3, r = max(6, 2) = 6,
            // pixels 3, 4, 5.
            const int l = std::min(x1, x2 + (x2 < x1 ? 1 : 0)), r = std::max(x1 + 1, x2);
            p_.fillRect(QRect(l, y1, r - l, 1), col);
        } else if (x1 == x2) {
            // The same reckoning downwards: from y 5 to y 2 the pixels 3, 4 and 5 are filled.
            const int t = std::min(y1, y2 + (y2 < y1 ? 1 : 0)), b = std::max(y1 + 1, y2);
            p_.fillRect(QRect(x1, t, 1, b - t), col);
        } else {
            p_.setPen(col);
            p_.drawLine(x1, y1, x2, y2);
        }
    }
    void text(const NativeRect& r, std::string_view text, unsigned flags, NativeColor c) override {
        int align = Qt::AlignTop;
        // Centre wins when both the centre and the right flag are set; with neither, the text
        // starts at the left.
        if (flags & DT_CENTER) align |= Qt::AlignHCenter;
        else if (flags & DT_RIGHT) align |= Qt::AlignRight;
        else align |= Qt::AlignLeft;
        // Vertical centring counts only together with DT_SINGLELINE; otherwise the text stays at
        // the top. The top bit has to go before the centre bit is added, as the two contradict
        // each other.
        if ((flags & DT_VCENTER) && (flags & DT_SINGLELINE)) align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
        if (flags & DT_SINGLELINE) align |= Qt::TextSingleLine;
        // Unless DT_NOPREFIX is given, an ampersand marks the mnemonic: "&File" is drawn as File
        // with the F underlined.
        if (!(flags & DT_NOPREFIX)) align |= Qt::TextShowMnemonic;
        if (flags & DT_NOCLIP) align |= Qt::TextDontClip;
        p_.setPen(qcolor(c));
        p_.drawText(qrect(r), align, qs(text));
    }
    void set_font(const NativeFont& font) override { p_.setFont(qt_font(font)); }
    // Measures in the painter's current font, so set_font must come first. The height is that of
    // one line of the font, whatever the text: an empty text has width 0 and the full height. An
    // ampersand counts as an ordinary character here.
    [[nodiscard]] NativeSize text_extent(std::string_view text) const override {
        const QFontMetrics fm(p_.font());
        return {fm.horizontalAdvance(qs(text)), fm.height()};
    }
    // Draws at the picture's own size. An id that is 0, unknown or already freed draws nothing.
    void image(NativeImage img, int x, int y) override {
        if (img == 0 || !images) return;
        auto it = images->find(img);
        if (it != images->end()) p_.drawPixmap(x, y, it->second);
    }

    // Borrowed from the Impl; paintEvent sets it after construction. While it is null, image()
    // draws nothing.
    const std::map<NativeImage, QPixmap>* images = nullptr;

private:
    QPainter& p_;
    QRect update_;
};

// The constructor of the band sets this name and set_feedback searches for it, so both must use
// the same constant.
constexpr char kBandName[] = "feedback";

// The feedback band of a drag: drawn over the window's children, never in
// the mouse's way.
class FeedbackBand final : public QWidget {
public:
    // Starts hidden, since it has no place yet; set_feedback gives it its geometry and then shows
    // it.
    explicit FeedbackBand(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QString::fromLatin1(kBandName));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Dark but see-through: what lies under the band stays readable.
        QColor c = palette().color(QPalette::WindowText);
        // 160 of 255 is about 63 percent opaque.
        c.setAlpha(160);
        QPainter p(this);
        p.fillRect(rect(), c);
    }
};

// An item window: its painting and mouse go to the receiver.
class ItemWidget final : public QWidget {
public:
    ItemWidget(QtNative::Impl& d, QWidget* parent, std::uint32_t style) : QWidget(parent), d_(d), style_(style) {
        // With tracking on, Qt sends moves while no button is down; without it, moves come only
        // during a press or a grab.
        setMouseTracking((style & NS_MOUSE) != 0);
        // The receiver paints the whole area; Qt fills nothing first.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // Null until set_scroll_bar first shows a bar. It is a child of this widget, which deletes it.
    QScrollBar* bar = nullptr;
    FeedbackBand* band = nullptr;

    // Lays the bar along the bottom edge over the full width: with a height of 200 and a bar 16
    // high it starts at y 184. Raising it keeps it above the other children. Both a resize and
    // set_scroll_bar come here.
    void place_bar() {
        if (!bar) return;
        const int h = bar->sizeHint().height();
        bar->setGeometry(0, height() - h, width(), h);
        bar->raise();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        const NativeWnd h = handle();
        // The widget is made before create() registers it, so a paint without a handle has no
        // receiver to go to.
        if (h == 0) return;
        QPainter p(this);
        // The receiver is told only the bounding rectangle of the update, which can be larger than
        // the region that needs painting; the clip keeps its drawing inside the region.
        p.setClipRegion(e->region());
        p.setFont(font());
        QtPainter np(p, e->rect());
        np.images = &d_.images;
        d_.call(h, [&](NativeEvents& ev) { ev.on_paint(np); });
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        place_bar();
    }
    void mousePressEvent(QMouseEvent* e) override { mouse(e, NativeMouse::down); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(e, NativeMouse::up); }
    // Qt sends this in place of the second press, so a double click reaches the receiver as down,
    // up, double_click, up.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e, NativeMouse::double_click); }
    void mouseMoveEvent(QMouseEvent* e) override {
        const NativeWnd h = handle();
        // A move without the capture reaches only a window that asked for
        // every move.
        if ((style_ & NS_MOUSE) || (h != 0 && d_.captured == h)) mouse(e, NativeMouse::move);
        else e->ignore();
    }

private:
    // Looked up on every use and not stored, because the handle does not exist yet when the
    // constructor runs. 0 means not registered.
    [[nodiscard]] NativeWnd handle() const { return d_.by_widget.value(this, 0); }

    void mouse(QMouseEvent* e, NativeMouse::Kind kind) {
        const NativeWnd h = handle();
        NativeMouse m;
        m.kind = kind;
        // A move carries no button, so m.button keeps its default. Buttons other than left and
        // right are ignored, which lets Qt offer them to the parent.
        if (kind != NativeMouse::move) {
            if (e->button() == Qt::LeftButton) m.button = 1;
            else if (e->button() == Qt::RightButton) m.button = 2;
            else {
                e->ignore();
                return;
            }
        }
        // The position is relative to this widget and rounded to whole pixels. During a capture it
        // can lie outside the widget, even below zero.
        const QPoint pt = e->position().toPoint();
        m.x = pt.x();
        m.y = pt.y();
        m.mods = qt_mods(e->modifiers());
        bool used = false;
        d_.call(h, [&](NativeEvents& ev) { used = ev.on_mouse(m); });
        // A registered window accepts the event even if its receiver made no use of it, so Qt does
        // not pass it on to the parent widgets. With no handle no receiver ran, and the event is
        // refused.
        e->setAccepted(used || h != 0);
    }

    QtNative::Impl& d_;
    std::uint32_t style_;
};

// Gives null for an unknown handle, for a window of another kind and for one whose widget is gone.
ItemWidget* item_widget(QtNative::Impl& d, NativeWnd w) {
    QtWin* win = d.find(w);
    if (!win || win->kind != NativeKind::item) return nullptr;
    return dynamic_cast<ItemWidget*>(win->client.data());
}

Qt::CursorShape cursor_shape(NativeCursor c) {
    switch (c) {
    case NativeCursor::arrow: return Qt::ArrowCursor;
    case NativeCursor::wait: return Qt::WaitCursor;
    case NativeCursor::no_entry: return Qt::ForbiddenCursor;
    case NativeCursor::split_v: return Qt::SplitVCursor;
    case NativeCursor::split_h: return Qt::SplitHCursor;
    }
    return Qt::ArrowCursor;
}

// The text a label or button showed before an image took its place.
constexpr char kSavedText[] = "ov_text_under_image";

}  // namespace

QWidget* QtNative::Impl::make_item(QWidget* parent, const NativeCreate& params) {
    return new ItemWidget(*this, parent, params.style);
}

void QtNative::Impl::observe_key(const NativeKey& key) {
    // A copy: an observer may add or remove observers.
    std::vector<std::function<void(const NativeKey&)>> now;
    // The calls run in order of id. An observer removed by an earlier one in this round still gets
    // this key, and one added now first sees the next key.
    now.reserve(key_observers.size());
    for (const auto& [id, f] : key_observers) now.push_back(f);
    for (const auto& f : now) f(key);
}

void QtNative::set_window_cursor(NativeWnd w, NativeCursor c) {
    if (QWidget* o = d_->widget(w)) o->setCursor(QCursor(cursor_shape(c)));
}

// One window at a time holds the capture. While it does, ItemWidget passes on its moves even
// without NS_MOUSE.
void QtNative::capture_mouse(NativeWnd w) {
    Impl& d = *d_;
    QtWin* win = d.find(w);
    if (!win || !win->client) return;
    // The old holder must let go before the new handle is stored, because release_mouse finds its
    // window through d.captured and then clears it.
    if (d.captured != 0 && d.captured != w) release_mouse();
    d.captured = w;
    win->client->grabMouse();
}

void QtNative::release_mouse() {
    Impl& d = *d_;
    const NativeWnd w = d.captured;
    d.captured = 0;
    // If the window has gone meanwhile, clearing the handle is all there is to do.
    if (QtWin* win = d.find(w); win && win->client) win->client->releaseMouse();
}

NativePoint QtNative::cursor_pos() const {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

NativePoint QtNative::to_screen(NativeWnd w, NativePoint client) const {
    const QtWin* win = d_->find(w);
    // Without a widget the point comes back unconverted.
    if (!win || !win->client) return client;
    const QPoint p = win->client->mapToGlobal(QPoint(client.x, client.y));
    return {p.x(), p.y()};
}

void QtNative::set_feedback(NativeWnd w, const NativeRect& r) {
    QtWin* win = d_->find(w);
    if (!win || !win->client) return;
    QWidget* host = win->client;
    // By name: the band is no QObject class of its own, so a search by
    // type would take any child widget for it.
    auto* band = dynamic_cast<FeedbackBand*>(host->findChild<QWidget*>(QString::fromLatin1(kBandName), Qt::FindDirectChildrenOnly));
    // An empty rectangle ends the feedback. The band is only hidden, and the next call finds it
    // again by name.
    if (r.width() <= 0 || r.height() <= 0) {
        if (band) band->hide();
        return;
    }
    if (!band) band = new FeedbackBand(host);
    band->setGeometry(qrect(r));
    // Raised on each call, as children made or raised since then would otherwise cover it.
    band->raise();
    band->show();
}

// Serves two cases: a scroll bar control, whose outer widget is the bar itself, and an item
// window, which gets a horizontal bar of its own on demand. Other windows are left alone.
void QtNative::set_scroll_bar(NativeWnd w, bool shown, int pos, int range) {
    Impl& d = *d_;
    if (const QtWin* win = d.find(w); win && win->kind == NativeKind::scrollbar) {
        auto* bar = static_cast<QScrollBar*>(win->outer.data());
        const QSignalBlocker quiet(bar);
        bar->setRange(0, std::max(0, range));
        // A page is a tenth of the range but at least 1: range 250 gives 25, range 5 gives 0 and
        // so 1.
        bar->setPageStep(std::max(1, range / 10));
        bar->setSliderPosition(std::clamp(pos, 0, std::max(0, range)));
        // A bar with tracking off moves its slider without changing its value; this brings the
        // value level with it.
        bar->setValue(bar->sliderPosition());
        bar->setVisible(shown);
        return;
    }
    ItemWidget* item = item_widget(d, w);
    if (!item) return;
    if (!item->bar) {
        // No bar is made merely to be hidden.
        if (!shown) return;
        auto* bar = new QScrollBar(Qt::Horizontal, item);
        bar->setObjectName(QStringLiteral("hscroll"));
        item->bar = bar;
        // The user's moves only: what set_scroll_bar sets is no move.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, item, [&d, w, bar](int action) {
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINELEFT; break;
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINERIGHT; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGELEFT; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGERIGHT; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: return;
            }
            // Qt emits actionTriggered when the slider position is already new but the value is
            // still the old one, so the position is what the receiver must get.
            const int at = bar->sliderPosition();
            d.call(w, [&](NativeEvents& ev) { ev.on_hscroll(code, at); });
        });
        // Closes a drag of the slider; the value is final by now, so it can be read directly.
        QObject::connect(bar, &QAbstractSlider::sliderReleased, item,
                         [&d, w, bar] { d.call(w, [&](NativeEvents& ev) { ev.on_hscroll(SB_ENDSCROLL, bar->value()); }); });
    }
    QScrollBar* bar = item->bar;
    const QSignalBlocker quiet(bar);
    // The range must be set before the value, because Qt bounds a value by the range in force:
    // with the old range 0 to 10, position 50 of a new range of 100 would end as 10.
    bar->setRange(0, std::max(0, range));
    bar->setPageStep(std::max(1, range / 10));
    bar->setValue(std::clamp(pos, 0, std::max(0, range)));
    bar->setVisible(shown);
    // A bar just made has seen no resize event, so it must be placed here.
    item->place_bar();
}

int QtNative::add_key_observer(std::function<void(const NativeKey&)> observer) {
    // Key and press observers draw on the same counter, so an id is never in both maps. Each must
    // still be removed through the function that matches it.
    const int id = d_->next_observer++;
    d_->key_observers.emplace(id, std::move(observer));
    return id;
}

void QtNative::remove_key_observer(int id) { d_->key_observers.erase(id); }

void QtNative::Impl::observe_press(QObject* obj, const QEvent* e) {
    // Presses that Qt delivers to objects other than widgets are skipped, as are all presses while
    // nobody observes.
    if (!obj->isWidgetType() || press_observers.empty()) return;
    if (e == press_event && press_obj)
        for (const QObject* p = press_obj->parent(); p; p = p->parent())
            if (p == obj) return;
    // Event and widget are both kept because an address alone proves little: a later event may
    // reuse it. A press counts as a repeat only if it is the same address and now reaches an
    // ancestor of the widget shown before, as when a label's unused press goes on to its panel.
    press_event = e;
    press_obj = obj;
    const NativeWnd target = owner_of(obj);
    std::vector<std::function<void(NativeWnd)>> now;
    now.reserve(press_observers.size());
    for (const auto& [id, f] : press_observers) now.push_back(f);
    for (const auto& f : now) f(target);
}

int QtNative::add_press_observer(std::function<void(NativeWnd target)> observer) {
    const int id = d_->next_observer++;
    d_->press_observers.emplace(id, std::move(observer));
    return id;
}

void QtNative::remove_press_observer(int id) { d_->press_observers.erase(id); }

NativeImage QtNative::load_image(std::string_view path, NativeSize size) {
    QImageReader reader(qs(path));
    // Whatever the name says: a BMP is read by the program's own reader.
    if (const QByteArray format = reader.format(); format == "bmp" || format == "dib") return 0;
    // The content counts too: a file starting with the bytes BM gives 0 even if the reader named
    // another format or none.
    if (QFile f(qs(path)); f.open(QIODevice::ReadOnly) && f.peek(2) == "BM") return 0;
    // A drawing (SVG) is rendered at the size asked; pictures keep theirs.
    if (size.cx > 0 && size.cy > 0 && reader.format() == "svg") reader.setScaledSize(QSize(size.cx, size.cy));
    const QImage img = reader.read();
    // A failed read uses up no id.
    if (img.isNull()) return 0;
    // Ids count up from 1 and are not reused, which leaves 0 free to mean no image. The entry
    // stays until free_image.
    const NativeImage id = d_->next_image++;
    d_->images.emplace(id, QPixmap::fromImage(img));
    return id;
}

NativeImage QtNative::theme_image(std::string_view name, std::string_view fallback, NativeSize size) {
    // Each side falls back to 32 on its own: a size of 0 by 24 becomes 32 by 24.
    const QSize want(size.cx > 0 ? size.cx : 32, size.cy > 0 ? size.cy : 32);
    const QIcon icon = QIcon::fromTheme(qs(name));
    if (!icon.isNull()) {
        const QPixmap pm = icon.pixmap(want);
        if (!pm.isNull()) {
            // Each successful call stores a new entry, even for the same name, so each id needs
            // its own free_image.
            const NativeImage id = d_->next_image++;
            d_->images.emplace(id, pm);
            return id;
        }
    }
    if (fallback.empty()) return 0;
    // The completed size is passed on, so an SVG fallback is rendered at 32 by 32 when no size was
    // asked.
    return load_image(fallback, {want.width(), want.height()});
}

NativeSize QtNative::image_size(NativeImage img) const {
    auto it = d_->images.find(img);
    if (it == d_->images.end()) return {};
    return {it->second.width(), it->second.height()};
}

// Labels, buttons and window icons hold their own QPixmap and go on showing it. Item windows draw
// by id, so there the picture is missing from the next paint on.
void QtNative::free_image(NativeImage img) { d_->images.erase(img); }

void QtNative::set_image(NativeWnd w, NativeImage img) {
    QtWin* win = d_->find(w);
    if (!win || !win->outer) return;
    auto it = d_->images.find(img);
    // Null for 0 and for an unknown id alike; both take the picture away.
    const QPixmap* pm = img != 0 && it != d_->images.end() ? &it->second : nullptr;
    QWidget* o = win->outer;
    switch (win->kind) {
    case NativeKind::label: {
        auto* l = static_cast<QLabel*>(o);
        if (pm) {
            // Saved only for the first picture. When a second replaces it, the label's text is
            // already empty and would overwrite the real one.
            if (!l->property(kSavedText).isValid()) l->setProperty(kSavedText, l->text());
            l->setPixmap(*pm);
        } else if (l->property(kSavedText).isValid()) {
            l->setText(l->property(kSavedText).toString());
            // Setting an invalid value removes the property, so the next picture saves the text
            // afresh.
            l->setProperty(kSavedText, QVariant());
        } else {
            l->setPixmap(QPixmap());
        }
        break;
    }
    case NativeKind::button:
    case NativeKind::check:
    case NativeKind::radio: {
        auto* b = static_cast<QAbstractButton*>(o);
        if (pm) {
            if (!b->property(kSavedText).isValid()) b->setProperty(kSavedText, b->text());
            b->setText(QString());
            b->setIcon(QIcon(*pm));
            // Without this the style's own icon size applies and a larger picture would be scaled
            // down.
            b->setIconSize(pm->size());
        } else {
            b->setIcon(QIcon());
            if (b->property(kSavedText).isValid()) {
                b->setText(b->property(kSavedText).toString());
                b->setProperty(kSavedText, QVariant());
            }
        }
        break;
    }
    case NativeKind::top_level:
    case NativeKind::main_window:
    case NativeKind::mdi_child: o->setWindowIcon(pm ? QIcon(*pm) : QIcon()); break;
    default: break;
    }
}

// A picture behind a window.
void QtNative::set_tiled_background(NativeWnd w, NativeImage img) {
    QtWin* win = d_->find(w);
    if (!win || win->kind != NativeKind::top_level) return;
    QWidget* c = win->client ? win->client.data() : win->outer.data();
    if (!c) return;
    auto it = d_->images.find(img);
    // Starts from the widget's present palette, so that only the window role changes. An id of 0
    // or an unknown one puts back the application's brush for it.
    QPalette pal = c->palette();
    // A texture brush repeats its picture from the widget's own origin;
    // the controls keep their colours, as they fill with other roles.
    if (img != 0 && it != d_->images.end())
        pal.setBrush(QPalette::Window, QBrush(it->second));
    else
        pal.setBrush(QPalette::Window, QApplication::palette(c).window());
    c->setPalette(pal);
    // A child widget does not paint its window brush by itself; without this the picture could
    // stay unseen.
    c->setAutoFillBackground(true);
    c->update();
}

void QtNative::set_status_gauge(NativeWnd main, int percent) {
    QtWin* win = d_->find(main);
    if (!win || !win->status[1]) return;
    QWidget* pane = win->status[1];
    // A negative percentage ends the gauge: the empty style sheet gives the pane back its usual
    // look.
    if (percent < 0) {
        pane->setStyleSheet(QString());
        pane->repaint();
        return;
    }
    // The filled part in the highlight colour, the rest as the pane was.
    const double f = std::clamp(percent, 0, 100) / 100.0;
    const QString fill = pane->palette().color(QPalette::Highlight).name();
    // Two stops 0.0001 apart make a sharp edge: 40 percent gives 0.4000 in the fill colour and
    // 0.4001 transparent. Full and empty need no edge and get plain sheets; 150 percent is clamped
    // to full.
    QString sheet;
    if (f >= 1.0) sheet = QStringLiteral("QLabel { background: %1; }").arg(fill);
    else if (f <= 0.0) sheet = QStringLiteral("QLabel { }");
    else
        sheet = QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                               "stop:%2 %1, stop:%3 transparent, stop:1 transparent); }")
                    .arg(fill)
                    .arg(f, 0, 'f', 4)
                    .arg(std::min(1.0, f + 0.0001), 0, 'f', 4);
    pane->setStyleSheet(sheet);
    // Paints at once instead of waiting for the event loop, so the gauge moves even while the
    // caller is busy.
    pane->repaint();
}

// The main window's top band is a fixed tool bar of the QMainWindow holding
// the pane alone: the window's own layout keeps the child area below it.
void QtNative::set_top_band(NativeWnd main, NativeWnd pane, int height) {
    Impl& d = *d_;
    auto* mw = qobject_cast<QMainWindow*>(d.at(main).outer.data());
    if (!mw) return;
    auto* band = mw->findChild<QToolBar*>(QStringLiteral("top-band"), Qt::FindDirectChildrenOnly);
    QWidget* w = pane != 0 ? d.at(pane).outer.data() : nullptr;
    // No pane or no height hides the band but keeps it, so a later call can show it again.
    if (!w || height <= 0) {
        if (band) band->hide();
        if (w) w->hide();
        return;
    }
    if (!band) {
        band = new QToolBar(mw);
        band->setObjectName(QStringLiteral("top-band"));
        band->setMovable(false);
        band->setFloatable(false);
        // The main window's context menu lists the toggle actions of its tool bars; hiding this
        // one keeps the user from switching the band off there.
        band->toggleViewAction()->setVisible(false);
        band->setContentsMargins(0, 0, 0, 0);
        band->layout()->setContentsMargins(0, 0, 0, 0);
        band->layout()->setSpacing(0);
        mw->addToolBar(Qt::TopToolBarArea, band);
    }
    // addWidget makes the band the pane's parent, so this runs once per pane and later calls only
    // change the height.
    if (w->parentWidget() != band) {
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        band->addWidget(w);
    }
    w->setFixedHeight(height);
    band->show();
    w->show();
}
