#pragma once
// A mark that a running instance of a program holds, so that a start can tell cheaply that no other
// instance of this user runs and spare itself the look through every process.

#include <string>
#include <string_view>

// Marks this process as a running instance of name (a plain file name) for the rest of its life.
// False when no other instance of this user held the mark; true when another instance may be
// running, and whenever the mark cannot be taken for certain (the caller then looks as before).
bool MarkInstance(std::string_view name);

// The marks lie in $XDG_RUNTIME_DIR when that is a folder of this user that no one else may write,
// else in the private folder /tmp/brovan-<uid>. Tests put another folder in place of the latter; an
// empty one goes back to it.
void InstanceMarkSetFallbackFolder(std::string folder);
// The folder InstanceMarkSetFallbackFolder put in place; empty while /tmp/brovan-<uid> is used.
std::string InstanceMarkFallbackOverride();
