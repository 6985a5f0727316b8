#pragma once
// The Date Search dialog: one or two days picked on a calendar, and the
// messages of the current folder dated on, before, after or between them
// found with the engine's "pick" command, run in the frame that opened
// the dialog.  The matches become the main window's selection, or the
// only messages it shows.
//
// The calendar shows the real days of the month shown (February has 28 or
// 29), and the year list holds every year a message of the folder is
// dated in, and this year.  Dates go into the command with the year in
// full, which pick reads back as that year whatever the century.

#include <string>
#include <string_view>
#include <utility>

#include "wingui/items/dlgtmpl.h"

struct msg_folder;
class OFrame;

inline constexpr int FT_DATE_SEARCH = 21;

// A day: month 0-11, years since 1900, day of the month 0-30 (-1 none).
struct SearchDate {
    int month = 0;
    int year = 0;
    int day = -1;
};

// The date as the command takes it: "month/day/year " (month and day
// counted from 1, the year in full, a blank after it): 1/15/1995.
[[nodiscard]] std::string FormatSearchDate(const SearchDate& date);

// Ranges of the search.
inline constexpr int DR_ON = 1;
inline constexpr int DR_BEFORE = 2;   // on or before
inline constexpr int DR_AFTER = 3;    // on or after
inline constexpr int DR_BETWEEN = 4;  // between the two dates, both included

struct DateSearchChoice {
    int range = DR_ON;
    int date_choice = 0;     // the date the range takes (Between takes both)
    SearchDate dates[2];
    bool invert = false;     // Find Non-Matches
    bool received = false;   // the date received, not the date sent
};

// The pick command of a date search among `within` (a canonical message
// list; empty: the whole folder).
[[nodiscard]] std::string DateSearchCommand(const DateSearchChoice& choice, std::string_view within);

// A month of the calendar (years since 1900, month 0-11): the weekday of
// its first day (0 Sunday; the blank cells before day 1) and its days.
struct CalendarMonth {
    int first_weekday = 0;
    int days = 31;
};
[[nodiscard]] CalendarMonth CalendarOf(int year, int month);

// The years (in full) the year list offers: from the earliest to the
// latest year a message of `folder` was sent or received in, widened to
// take in `this_year`; years before 1900 or more than a century after
// this year are dates no mail has, and are left out.
[[nodiscard]] std::pair<int, int> SearchYears(const msg_folder* folder, int this_year);

class ODatesDialog : public ODialog {
public:
    static constexpr int kTemplate = 450;
    static constexpr int kFolder = 451;
    static constexpr int kMessages = 454;
    static constexpr int kYear = 456;
    static constexpr int kMonth = 465;
    static constexpr int kConstrain = 467;
    static constexpr int kReceived = 468;
    static constexpr int kInvert = 469;
    static constexpr int kRangeFirst = 475;   // 475-478: On, Before, After, Between
    static constexpr int kDate1 = 480;
    static constexpr int kDate2 = 481;
    static constexpr int kSelect = 483;
    static constexpr int kViewOnly = 484;
    static constexpr int kOK = 486;
    static constexpr int kCancel = 487;
    static constexpr int kHelp = 488;
    static constexpr int kFirstDay = 3000;    // the 42 day cells, 3000-3041
    static constexpr int kDayCells = 42;

    // Searches in `frame` (which must outlive the dialog's run).
    explicit ODatesDialog(OFrame& frame);

    // The calendar shows `year` (since 1900) and `month`; no day picked.
    void ShowMonth(int year, int month);
    // Picks day `day` (0-based) of the month shown as the chosen date.
    void SelectDay(int day);
    // Runs the search; true when it found messages (they are then shown).
    bool Search();
    [[nodiscard]] DateSearchChoice Choice() const;
    [[nodiscard]] const SearchDate& Calendar() const { return calendar_; }
    [[nodiscard]] CalendarMonth Month() const { return month_; }

protected:
    bool OnInitDialog() override;
    bool OnControl(int id, int code) override;
    void OnOK() override;

private:
    void SetSearchDate(int i);
    [[nodiscard]] int DateChoice() const;

    OFrame* frame_;
    SearchDate calendar_;
    SearchDate dates_[2];
    CalendarMonth month_;
    std::pair<int, int> years_{1970, 1970};
};

// Registers the dialog with the frame database (type 21).
void datesrch_install();
