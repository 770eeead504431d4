// The PostgreSQL session's prepared statements: an INSERT of many host variables is prepared once
// and kept, a few at most, the oldest let go; every other statement is sent with its parameters.

#include <libpq-fe.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/sql/engines.h"
#include "platform/sql/pg_session_internal.h"

namespace sql::pg {

int32_t PgSession::Run(std::string_view text, Params in, Result* out) {
    Settle();
    BoundStatement st;
    if (int32_t code = Bind(text, in, &st); code != kSqlOk) {
        return code;
    }
    const bool guarded = Savepoint();
    if (st.pointers.size() < kKeptFrom || FirstKeyword(text) != "INSERT") {
        return ExecuteBound(st, guarded, out);
    }
    const std::string* name = KeptName(st.text);
    if (name == nullptr) {
        std::string fresh = "brovan_kept_" + std::to_string(++keptCount_);
        Result prepared(PQprepare(conn_, fresh.c_str(), st.text.c_str(), static_cast<int>(st.pointers.size()),
                                  nullptr));
        if (Failed(prepared.get())) {
            return Finish(prepared, guarded);
        }
        name = Keep(st.text, std::move(fresh));
    }
    out->reset(PQexecPrepared(conn_, name->c_str(), static_cast<int>(st.pointers.size()), st.pointers.data(),
                              nullptr, nullptr, 0));
    return Finish(*out, guarded);
}

const std::string* PgSession::KeptName(const std::string& text) const {
    for (const Kept& k : kept_) {
        if (k.text == text) {
            return &k.name;
        }
    }
    return nullptr;
}

const std::string* PgSession::Keep(const std::string& text, std::string name) {
    if (kept_.size() == kKept) {
        // A prepared statement is no part of the transaction: its DEALLOCATE fails only where
        // the transaction already has.
        Result gone(PQexec(conn_, ("DEALLOCATE " + kept_.front().name).c_str()));
        kept_.erase(kept_.begin());
    }
    kept_.push_back({text, std::move(name)});
    return &kept_.back().name;
}

}  // namespace sql::pg
