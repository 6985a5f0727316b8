#pragma once
// The terminal program's screen follows the terminal: the page length crt,
// the summary screen length screen and the subject column of the default
// summary format take the size of the terminal on standard output, at the
// start and whenever its window changes size.
//
// Each of the three follows while it holds the value the engine starts
// with (crt 24, screen 18, summary_fmt "%22n %M %-2N %T (%l) %.23s") or
// the value it was given here last; a value anyone else set (a start-up
// file, the user) is theirs and stays.  From a terminal of R rows and C
// columns: crt is R; screen is R - 6, at least 1, leaving room for the
// status line and the prompt as 18 does on 24 rows; the subject is cut at
// 23 + (C - 80) characters, at least 10, so that a summary of the default
// format fills a line of C columns as it fills one of 80; below 67 columns
// the author's field (22 wide) narrows by as much more, to at least 8, so
// that the line still fits (at 60 columns "%15n ... %.10s").  What follows is
// no change of the user's: saveopts does not write it.

// Reads the size of the terminal and lets the three follow it.  Nothing
// when standard output is no terminal of known size, or outside the
// terminal interface (a front end of another kind).
void screen_follow_terminal();
