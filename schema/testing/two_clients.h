#pragma once
// Two clients at once: each runs in a process of its own with its own connection to the test's
// database, so that concurrent draws and inserts meet in the database as two PCs would.
//
//   SqlDisconnect(&conn); fake.reset(); session.reset();  // no connection crosses the fork
//   std::vector<std::string> lines = schema::testing::RunTwoClients(
//       [this] { return OpenAnother(); },
//       [](int client, DbConnection* conn, const std::function<void(const std::string&)>& emit) { ... });
//   session = OpenAnother(); ...                           // reattach afterwards

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "platform/sql/session.h"

namespace schema::testing {

using EmitLine = std::function<void(const std::string&)>;

// Runs work(0, ...) and work(1, ...) in two child processes at once and gives back the lines they
// emitted, client 0's first. A child that does not end normally adds the line "child failed".
std::vector<std::string> RunTwoClients(const std::function<std::shared_ptr<sql::Session>()>& open,
                                       const std::function<void(int client, DbConnection* conn, const EmitLine& emit)>& work);

}  // namespace schema::testing
