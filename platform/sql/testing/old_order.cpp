/*
 * Runs statements on a SQLite file through a connection of its own and reads files whole for
 * comparison. SQLite keeps just the name of a collation in the schema, so an index built here
 * stays in byte order whatever comparison a later connection registers under that name.
 */
#include "platform/sql/testing/old_order.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sql::testing {
namespace {

// Where one text begins the other the shorter sorts first: "ab" against "abc" gives 2 - 3 = -1.
int ByteOrder(void*, int alen, const void* a, int blen, const void* b) {
    const int n = std::memcmp(a, b, static_cast<size_t>(std::min(alen, blen)));
    return n != 0 ? n : alen - blen;
}

}  // namespace

std::string RunUnderByteOrder(const std::string& path, const std::vector<std::string>& statements) {
    sqlite3* db = nullptr;
    std::string why;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_create_collation_v2(db, "brovan_ci", SQLITE_UTF8, nullptr, ByteOrder, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
    }
    for (const std::string& statement : statements) {
        char* error = nullptr;
        // After the first failure the remaining statements are passed over, so why keeps the first
        // reason.
        if (why.empty() && sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            why = statement + ": " + (error != nullptr ? error : "?");
        }
        sqlite3_free(error);
    }
    // Closed after a failed open too, since sqlite3_open hands out a handle even then.
    if (sqlite3_close(db) != SQLITE_OK && why.empty()) {
        why = "close: " + path;
    }
    return why;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sql::testing
