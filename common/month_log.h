#pragma once
// The monthly text log: one file per calendar month, "<yyyymm>.log" in the folder
// "C:\1ORBELAN\DATA_ZUK" (fallback "<yyyymm>_l.log" when that file cannot be opened), each line the
// local time "yyyymmddhhmm - " and the text. Both programs append to it, a line at a time.
// No password, login code or card code may be written to it.

#include <cstddef>
#include <string>
#include <string_view>

// 1 when the line was written whole, else 0.
int MonthLog(const char* text);

// Appends the text to the file (a system path or a local one); 1 when the text is empty or was written
// whole, 0 when the file does not open or the write is short.
int FileAppendText(const char* path, const char* text);

// Reads the first line of the file, its line end kept, at most 119 characters and never more than
// the destination holds, cut only between characters. Returns its length; 0 and an empty text when the
// file does not open.
int FileReadFirstLine(const char* path, char* destination, size_t destinationSize);

// The one append of the logs: a single write to a file of this user alone (0600), so that lines of
// two programs never mix. -1 when the file does not open, 0 when the write is short, 1 when whole.
int AppendToPrivateFile(const std::string& localPath, std::string_view text);
