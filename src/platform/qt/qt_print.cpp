// Printing: print jobs on a printer chosen in the print dialog, or in a
// PDF file set beforehand.  A job is a QPrinter with a painter open on it
// from print_begin to print_end; positions are the printer's pixels of the
// printable area, the font is sized for the printer.

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/qt/qt_native_p.h"

struct QtPrintJob {
    // Shared with the print dialog's record of a chosen printer.
    std::shared_ptr<QPrinter> printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPainter painter;
    bool failed = false;
};

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Pages are laid out in columns: the font is of fixed pitch.  A family
// the machine lacks is matched by its nearest fixed font (the system's
// substitutes), one that matches no fixed font by the system's fixed font.
QFont print_font(const NativeFont& font) {
    QFont f = qt_font(font);
    f.setFixedPitch(true);
    if (!QFontInfo(f).fixedPitch()) f.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return f;
}

NativePrintJob start_job(QtNative::Impl& d, std::shared_ptr<QtPrintJob> job, const NativeFont& font) {
    QPrinter& printer = *job->printer;
    if (!job->painter.begin(&printer)) return 0;
    job->painter.setFont(QFont(print_font(font), &printer));
    const NativePrintJob id = d.next_job++;
    d.print_jobs.emplace(id, std::move(job));
    return id;
}

}  // namespace

NativePrintJob QtNative::print_begin(NativeWnd owner, std::string_view document, const NativeFont& font) {
    auto job = std::make_shared<QtPrintJob>();
    QPrinter& printer = *job->printer;
    printer.setDocName(qs(document));
    if (!d_->print_file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(d_->print_file);
    } else {
        QWidget* parent = d_->widget(owner);
        QPrintDialog dlg(&printer, parent ? parent->window() : nullptr);
        dlg.setObjectName(QStringLiteral("print_dialog"));
        dlg.setWindowModality(Qt::ApplicationModal);
        push_input_mode(InputMode::normal, 0);
        const int answer = dlg.exec();
        pop_input_mode();
        if (answer != QDialog::Accepted) return 0;
    }
    return start_job(*d_, std::move(job), font);
}

NativePrintJob QtNative::print_begin_on(NativePrinter printer, std::string_view document, const NativeFont& font) {
    auto it = d_->printers.find(printer);
    if (it == d_->printers.end()) return 0;
    auto job = std::make_shared<QtPrintJob>();
    job->printer = it->second;
    job->printer->setDocName(qs(document));
    return start_job(*d_, std::move(job), font);
}

NativePrintPage QtNative::print_page(NativePrintJob job) const {
    auto it = d_->print_jobs.find(job);
    if (it == d_->print_jobs.end()) return {};
    const QPrinter& p = *it->second->printer;
    const QFontMetrics fm = it->second->painter.fontMetrics();
    NativePrintPage page;
    page.page = {p.width(), p.height()};
    page.dpi_x = p.logicalDpiX();
    page.dpi_y = p.logicalDpiY();
    page.char_width = fm.horizontalAdvance(QLatin1Char('x'));
    page.line_height = fm.lineSpacing();
    return page;
}

bool QtNative::print_text(NativePrintJob job, int x, int y, std::string_view text) {
    auto it = d_->print_jobs.find(job);
    if (it == d_->print_jobs.end() || it->second->failed) return false;
    QPainter& p = it->second->painter;
    if (!p.isActive()) return false;
    // `y` is the top of the line; Qt draws on the baseline.
    p.drawText(x, y + p.fontMetrics().ascent(), qs(text));
    return true;
}

bool QtNative::print_new_page(NativePrintJob job) {
    auto it = d_->print_jobs.find(job);
    if (it == d_->print_jobs.end() || it->second->failed) return false;
    if (!it->second->printer->newPage()) it->second->failed = true;
    return !it->second->failed;
}

bool QtNative::print_end(NativePrintJob job) {
    auto it = d_->print_jobs.find(job);
    if (it == d_->print_jobs.end()) return false;
    const std::shared_ptr<QtPrintJob> j = it->second;
    d_->print_jobs.erase(it);
    // The end writes the file (or sends the job): its failure is the job's.
    const bool ended = j->painter.isActive() && j->painter.end();
    return ended && !j->failed;
}

void QtNative::set_print_file(std::string_view path) { d_->print_file = qs(path); }
