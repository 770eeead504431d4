#pragma once
// The backup dialog's file work.

#include <string>

// Keeps the four newest archives "<prefix>yyyymmddhhmm.ZIP" in the folders of target and source
// (target's first), the prefix being the archive path without its last 16 characters. Only regular,
// writable files that are not hidden count; nothing else is touched.
void RotateZipBackups(const std::string& sourceArchive, const std::string& targetArchive);
