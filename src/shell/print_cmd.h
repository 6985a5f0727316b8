#pragma once
// Print jobs: the choice of printer and the print command a job's text is
// piped into.
//
// The printer comes from the request, else the variable printer, else "lp";
// a value naming several printers (separated by commas, blanks or tabs)
// asks which one.  The command comes from the request, else the variable
// print_cmd, else "lpr" with the printer option; in a command "%P" stands
// for the printer's name and "%O" for the printer option (the variable
// printer_opt, default "-P", followed by the name or with "%P" in it
// replaced).  A printer name that is not a plain word is quoted for the
// shell wherever it is put into the command, so that it stays one word.

#include <memory>
#include <optional>
#include <string>

struct Pager;

struct PrintRequest {
    std::optional<std::string> printer;
    std::optional<std::string> command;
    bool single_job = false;  // every message or file in one job, separated by form feeds
};

// The printer to use: the name chosen, or nothing when the user cancelled
// the choice among several.
[[nodiscard]] std::optional<std::string> choose_printer(const std::optional<std::string>& name);

// The command line for a job on `printer`.
[[nodiscard]] std::string print_command_line(const PrintRequest& request, const std::string& printer);

// A started print job (a pager of type PAGER_PRINT) ready for its text, or
// null when no printer was chosen.
[[nodiscard]] std::unique_ptr<Pager> print_command(const PrintRequest& request);
