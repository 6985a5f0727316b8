/*
 * Turns days picked on a calendar into one "pick" command, runs it in the opening frame and shows
 * what it matched. OnInitDialog first works out the years offered, which ShowMonth needs for its
 * limits and its list index. ShowMonth then leaves no day picked, so the code that calls it here
 * goes on to SelectDay, which copies the calendar into the date whose button is checked. Search
 * reads the controls through Choice, has DateSearchCommand build the line, and restores the engine
 * flag it borrowed; when nothing is found it puts the frame's old selection back.
 */
#include "wingui/windows/datesrch.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/paths.h"
#include "wingui/frames/fldrdata.h"
#include "wingui/frames/frame.h"
#include "wingui/frames/framedb.h"
#include "wingui/frames/framewnd.h"
#include "wingui/windows/patsrch.h"

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct tm local_today() {
    const std::time_t now = std::time(nullptr);
    struct tm t {};
    (void)localtime_r(&now, &t);
    return t;
}

// The year in full of a packed date, or 0 when it has none.
int packed_year(const PackedText& packed) {
    // The 0 given for an empty or unconvertible date falls below the 1900 limit in SearchYears, so
    // such a message does not widen the list.
    if (packed.empty()) return 0;
    const std::time_t at = static_cast<std::time_t>(packed_date_seconds(packed));
    struct tm t {};
    if (!localtime_r(&at, &t)) return 0;
    return t.tm_year + 1900;
}

}  // namespace

// The trailing blank lets two dates follow each other after "-b". A day must have been picked: the
// -1 of an unset date would print as day 0.
std::string FormatSearchDate(const SearchDate& date) {
    return str_format("%d/%d/%d ", date.month + 1, date.day + 1, date.year + 1900);
}

// For example, on or before the second date, 29 February 2000, in the whole folder gives "pick  -d
// -2/29/2000 ". The choice between date sent and date received is not in the line; Search passes
// it through an engine flag.
std::string DateSearchCommand(const DateSearchChoice& choice, std::string_view within) {
    std::string line = "pick ";
    if (choice.invert) line += " -x ";
    if (!within.empty()) {
        line += " -r ";
        AppendQuotedWord(line, within);
    }
    if (choice.range == DR_BETWEEN) {
        line += " -b ";
        line += FormatSearchDate(choice.dates[0]);
        line += FormatSearchDate(choice.dates[1]);
        return line;
    }
    line += " -d ";
    // The sign stands directly before the month, with no blank between; a plain date means that
    // day alone.
    if (choice.range == DR_BEFORE) line += "-";
    else if (choice.range == DR_AFTER) line += "+";
    line += FormatSearchDate(choice.dates[choice.date_choice == 1 ? 1 : 0]);
    return line;
}

// The two helpers count years differently: day_of_week gets years since 1900, days_in_month the
// year in full. CalendarOf(100, 1) asks about (100, 2, 1) and (2000, 2), which gives Tuesday (2)
// and 29 days.
CalendarMonth CalendarOf(int year, int month) {
    return {day_of_week(year, month + 1, 1), days_in_month(year + 1900, month + 1)};
}

std::pair<int, int> SearchYears(const msg_folder* folder, int this_year) {
    // Starting both ends at this year keeps first <= last, so the list has at least one entry even
    // with no folder or an empty one.
    int first = this_year, last = this_year;
    if (folder) {
        const int cnt = folder->mf_group.msg_cnt;
        // Both the message count and the vector's size bound the index, so a count ahead of the
        // vector cannot read past its end.
        for (int i = 0; i < cnt && i < static_cast<int>(folder->mf_msgs.size()); ++i) {
            const msg_rec& m = folder->mf_msgs[static_cast<size_t>(i)];
            for (const PackedText* p : {&m.m_date_sent, &m.m_date_recv}) {
                const int y = packed_year(*p);
                if (y < 1900 || y > this_year + 100) continue;
                first = std::min(first, y);
                last = std::max(last, y);
            }
        }
    }
    return {first, last};
}

ODatesDialog::ODatesDialog(OFrame& frame) : ODialog(kTemplate, frame.GetWnd()), frame_(&frame) {}

bool ODatesDialog::OnInitDialog() {
    for (const int id : {kFolder, kMessages, kYear, kMonth, kConstrain, kReceived, kInvert, kRangeFirst, kDate1,
                         kDate2, kSelect, kViewOnly, kOK})
        if (Control(id) == 0) {
            EndDialog(0);
            return false;
        }
    for (int i = 0; i < kDayCells; ++i)
        if (Control(kFirstDay + i) == 0) {
            EndDialog(0);
            return false;
        }
    NativeSystem& ns = native();
    msg_folder* folder = frame_->GetFolder();
    if (folder) ns.set_text(Control(kFolder), abbrev_path(folder->mf_name));
    ns.set_text(Control(kMessages), frame_->GetSelection());
    ns.list_set_items(Control(kMonth), std::vector<std::string>(std::begin(kMonthNames), std::end(kMonthNames)));
    // years_ must be set before the year list and ShowMonth use it: entry 0 of the list is
    // years_.first, and ShowMonth clamps to the pair.
    const struct tm today = local_today();
    years_ = SearchYears(folder, today.tm_year + 1900);
    std::vector<std::string> years;
    for (int y = years_.first; y <= years_.second; ++y) years.push_back(std::to_string(y));
    ns.list_set_items(Control(kYear), years);
    ns.set_check(Control(kRangeFirst), true);
    ns.set_check(Control(kDate1), true);
    ns.set_check(Control(kSelect), true);
    ShowMonth(today.tm_year, today.tm_mon);
    SelectDay(today.tm_mday - 1);
    // SelectDay has set only the checked date. Setting both makes them today; an untouched second
    // date would otherwise go into a Between command as 1/0/1900.
    SetSearchDate(0);
    SetSearchDate(1);
    return true;
}

void ODatesDialog::ShowMonth(int year, int month) {
    NativeSystem& ns = native();
    // The year is clamped in full and stored since 1900: with years 1998 to 2024, a year of 90
    // becomes 1990, then 1998, and is kept as 98. The day goes back to -1, as the old one may not
    // exist in the new month.
    calendar_ = {std::clamp(month, 0, 11), std::clamp(year + 1900, years_.first, years_.second) - 1900, -1};
    month_ = CalendarOf(calendar_.year, calendar_.month);
    for (int cell = 0; cell < kDayCells; ++cell) {
        const NativeWnd w = Control(kFirstDay + cell);
        // With a first weekday of 2 and 29 days, cells 0 and 1 give negative days and stay blank,
        // cell 2 shows 1 and cell 30 shows 29. The largest need is 6 + 31 = 37 cells, so 42 hold
        // any month.
        const int day = cell - month_.first_weekday;
        const bool shown = day >= 0 && day < month_.days;
        ns.set_text(w, shown ? std::to_string(day + 1) : "");
        ns.enable(w, shown);
    }
    ns.list_set_current(Control(kMonth), calendar_.month);
    ns.list_set_current(Control(kYear), calendar_.year + 1900 - years_.first);
}

int ODatesDialog::DateChoice() const { return native().checked(Control(kDate2)) ? 1 : 0; }

// The day goes to whichever date button is checked now, so checking the other button makes the
// next pick change that date and leaves this one alone.
void ODatesDialog::SelectDay(int day) {
    calendar_.day = std::clamp(day, 0, month_.days - 1);
    SetSearchDate(DateChoice());
}

void ODatesDialog::SetSearchDate(int i) {
    dates_[i] = calendar_;
    native().set_text(Control(i == 0 ? kDate1 : kDate2), str_format("Date &%d: ", i + 1) + FormatSearchDate(calendar_));
}

DateSearchChoice ODatesDialog::Choice() const {
    NativeSystem& ns = native();
    DateSearchChoice c;
    // The four range buttons have consecutive ids in the order of the DR_ values: 477 checked
    // means r = 2, which is DR_AFTER (3). With none checked the range stays DR_ON.
    for (int r = 0; r < 4; ++r)
        if (ns.checked(Control(kRangeFirst + r))) c.range = DR_ON + r;
    c.date_choice = DateChoice();
    c.dates[0] = dates_[0];
    c.dates[1] = dates_[1];
    c.invert = ns.checked(Control(kInvert));
    c.received = ns.checked(Control(kReceived));
    return c;
}

// False leaves the dialog open, because OnOK ends it only on true; the user can then change the
// dates or the message list and try again.
bool ODatesDialog::Search() {
    if (OFrame::IsDeleted(frame_)) return false;
    NativeSystem& ns = native();
    msg_folder* folder = frame_->GetFolder();
    if (!folder) return false;
    folder_state().current_folder = folder;
    std::string within;
    if (ns.checked(Control(kConstrain)))
        if (const std::string typed = ns.text(Control(kMessages)); !typed.empty()) {
            const std::optional<std::string> list = CanonicalMessageList(typed);
            if (!list) return false;
            // An empty list would name the current message.
            if (list->empty()) {
                error_message(MSG_WARNING, CATMSG(41863));
                return false;
            }
            within = *list;
        }
    const DateSearchChoice choice = Choice();
    // Taken before the command runs, since the command's matches are read back from this same
    // selection.
    const std::string saved = frame_->GetSelection();

    window_wait_cursor(true);
    EngineState& eng = ov_engine();
    // Only this one bit is saved and put back, so changes the command makes to other engine flags
    // survive.
    const std::uint32_t before = eng.engine_flags & EF_DATE_RECEIVED;
    if (choice.received) eng.engine_flags |= EF_DATE_RECEIVED;
    else eng.engine_flags &= ~EF_DATE_RECEIVED;
    const int status = frame_->ExecCommand(DateSearchCommand(choice, within), EC_NO_REFRESH | EC_EMPTY_RESULT);
    eng.engine_flags = (eng.engine_flags & ~EF_DATE_RECEIVED) | before;

    // The command may have closed the frame, so it is tested again before its selection is read or
    // restored.
    const bool live = !OFrame::IsDeleted(frame_);
    OMsgGroup result(folder->mf_group.msg_cnt);
    if (live) frame_->GetSelectionGroup(result.GetGroup());
    const int count = result.Count();
    const std::string found = SearchFoundText(count);
    if (count == 0) error_message(MSG_INFO, "%s", found.c_str());
    gui_print("%s", found.c_str());
    const bool ok = status >= 0 && count > 0;
    if (ok) ShowSearchResult(result.GetGroup(), ns.checked(Control(kViewOnly)));
    else if (live) frame_->SetSelection(saved);
    frame_db().UpdateAll(UB_TITLES);
    window_wait_cursor(false);
    return ok;
}

void ODatesDialog::OnOK() {
    if (Search()) EndDialog(ID_OK);
}

bool ODatesDialog::OnControl(int id, int code) {
    NativeSystem& ns = native();
    if (id == kYear && code == NC_SELCHANGE) {
        // List entry 3 with a first year of 1998 gives 2001, kept as 101. With no entry current
        // the index is negative, which the next test turns away.
        const int year = years_.first + ns.list_current(Control(kYear)) - 1900;
        if (ns.list_current(Control(kYear)) >= 0 && year != calendar_.year) {
            ShowMonth(year, calendar_.month);
            // ShowMonth has left no day picked; the first of the month is taken so that the chosen
            // date follows the calendar at once.
            SelectDay(0);
        }
        return true;
    }
    if (id == kMonth && code == NC_SELCHANGE) {
        const int month = ns.list_current(Control(kMonth));
        if (month >= 0 && month != calendar_.month) {
            ShowMonth(calendar_.year, month);
            SelectDay(0);
        }
        return true;
    }
    if (code != NC_CLICKED) return ODialog::OnControl(id, code);
    if (id >= kFirstDay && id < kFirstDay + kDayCells) {
        // The reverse of the layout in ShowMonth: id 3016 with a first weekday of 2 is day 14, the
        // 15th. Clicks on blank cells are taken but change nothing.
        const int day = id - kFirstDay - month_.first_weekday;
        if (day >= 0 && day < month_.days) SelectDay(day);
        return true;
    }
    switch (id) {
    case kOK: OnOK(); return true;
    case kCancel: OnCancel(); return true;
    case kHelp: (void)gui_show_help("Searching for messages by date", 2); return true;
    default: return ODialog::OnControl(id, code);
    }
}

void datesrch_install() {
    frame_db().RegisterMaker(FT_DATE_SEARCH, DialogMaker{{}, []() -> int {
                                                             OFrame* cur = OFrame::GetCurrent();
                                                             if (!cur) return -1;
                                                             ODatesDialog dialog(*cur);
                                                             return dialog.DoModal();
                                                         }});
}
