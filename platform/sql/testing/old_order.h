#pragma once
// Databases as a program of another text order left them, for the tests of the connect's rebuild:
// the statements run on a bare SQLite connection whose collation brovan_ci compares bytes, so what
// they index stands in byte order under the collation's name.

#include <string>
#include <vector>

namespace sql::testing {

// Runs the statements on the file (made when missing) in one go; "" or why not.
std::string RunUnderByteOrder(const std::string& path, const std::vector<std::string>& statements);

// The file's bytes, to show that something left it as it was.
std::string FileBytes(const std::string& path);

}  // namespace sql::testing
