// Printing: print jobs on a printer chosen in the print dialog, or in a
// PDF file set beforehand.

#include "platform/qt/qt_native_p.h"

NativePrintJob QtNative::print_begin(NativeWnd, std::string_view, const NativeFont&) { return 0; }
NativePrintPage QtNative::print_page(NativePrintJob) const { return {}; }
bool QtNative::print_text(NativePrintJob, int, int, std::string_view) { return false; }
bool QtNative::print_new_page(NativePrintJob) { return false; }
bool QtNative::print_end(NativePrintJob) { return false; }
void QtNative::set_print_file(std::string_view) {}
