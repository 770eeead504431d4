#pragma once
// Record field tables: one description per fixed-layout record (column name, kind, width, where
// the field lies) that drives binding, fetching, trimming, column lists and the schema.
//
//   struct TraceLogRowRec { int32_t id; ...; char tr_datum[12]; char tr_opis[65]; };
//   inline constexpr sql::Field kTraceLogRowFields[] = {
//       sql::Col<&TraceLogRowRec::id>("id"),
//       sql::DateCol<&TraceLogRowRec::tr_datum>("tr_datum"),
//       sql::Col<&TraceLogRowRec::tr_opis>("tr_opis"),
//   };
//
// Col takes the kind from the member (char[N] text of width N, int32_t, double); DateCol and
// TimeCol mark a char[N] member that holds "dd.mm.yyyy" or "hh:mm:ss"; TextCol gives a text a
// width narrower than its buffer. Schema-only columns (no record) use Column.
//
// Widths count characters, buffers bytes: a field of width N (N-1 characters) that must hold
// Croatian letters whole is char[2 * (N - 1) + 1] with TextCol width N. A narrower buffer is never
// overrun: its text is cut between characters.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/sql/host_var.h"

namespace sql {

struct Field {
    const char* name;
    Kind kind;
    uint32_t size;   // bytes of the member
    uint32_t width;  // characters including the terminator (texts)
    void* (*at)(void* record);  // nullptr for a column without a record

    HostVar Bind(void* record) const { return HostVar{kind, at(record), size, width}; }
    HostVar Bind(const void* record) const { return Bind(const_cast<void*>(record)); }
};

using Fields = std::span<const Field>;

namespace detail {
template <class T>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
    using Owner = C;
    using Type = M;
};
template <auto Member>
void* MemberAt(void* record) {
    using Owner = typename MemberOf<decltype(Member)>::Owner;
    return &(static_cast<Owner*>(record)->*Member);
}
template <class M>
constexpr bool kIsText = std::is_array_v<M> && std::is_same_v<std::remove_extent_t<M>, char>;
}  // namespace detail

template <auto Member>
constexpr Field Col(const char* name) {
    using M = typename detail::MemberOf<decltype(Member)>::Type;
    static_assert(std::is_trivially_copyable_v<typename detail::MemberOf<decltype(Member)>::Owner>,
                  "records are fixed-layout, trivially copyable structs");
    if constexpr (detail::kIsText<M>) {
        return Field{name, Kind::Text, sizeof(M), sizeof(M), &detail::MemberAt<Member>};
    } else {
        static_assert(std::is_same_v<M, int32_t> || std::is_same_v<M, double>,
                      "record fields are char[N], int32_t or double");
        return Field{name, std::is_same_v<M, int32_t> ? Kind::Int32 : Kind::Double, sizeof(M), sizeof(M),
                     &detail::MemberAt<Member>};
    }
}

template <auto Member>
constexpr Field TextCol(const char* name, uint32_t width) {
    using M = typename detail::MemberOf<decltype(Member)>::Type;
    static_assert(detail::kIsText<M>, "TextCol is for char[N] fields");
    return Field{name, Kind::Text, sizeof(M), width < sizeof(M) ? width : static_cast<uint32_t>(sizeof(M)),
                 &detail::MemberAt<Member>};
}

template <auto Member>
constexpr Field DateCol(const char* name) {
    using M = typename detail::MemberOf<decltype(Member)>::Type;
    static_assert(detail::kIsText<M>, "dates are char[N] fields holding dd.mm.yyyy");
    return Field{name, Kind::Date, sizeof(M), sizeof(M), &detail::MemberAt<Member>};
}

template <auto Member>
constexpr Field TimeCol(const char* name) {
    using M = typename detail::MemberOf<decltype(Member)>::Type;
    static_assert(detail::kIsText<M>, "times are char[N] fields holding hh:mm:ss");
    return Field{name, Kind::Time, sizeof(M), sizeof(M), &detail::MemberAt<Member>};
}

constexpr Field Column(const char* name, Kind kind, uint32_t width = 0) {
    return Field{name, kind, width, width, nullptr};
}

// Host variables of every field of a record, in table order, leaving out the named column
// (typically "id" for an INSERT).
std::vector<HostVar> BindAll(Fields fields, const void* record, std::string_view except = {});

// "a, b, c" of the column names, leaving out `except`; with a prefix, "t.a, t.b, ...".
std::string ColumnList(Fields fields, std::string_view except = {}, std::string_view prefix = {});
// "@p<first>, @p<first+1>, ..." with count placeholders.
std::string ParamList(int count, int first = 1);
// "INSERT INTO table (columns but `except`) VALUES (@p1, ...)"; with returning, " RETURNING <it>".
std::string InsertSql(std::string_view table, Fields fields, std::string_view except = "id",
                      std::string_view returning = {});
// "UPDATE table SET a = @p1, b = @p2, ... WHERE key = @p<n+1>" of every column but `key` and the
// identity `id`, which is never rewritten (the values bound in table order, the key last); a
// `where` text given replaces the key condition.
std::string UpdateSql(std::string_view table, Fields fields, std::string_view key = "id",
                      std::string_view where = {});
// "SELECT columns FROM table" followed by the tail (conditions, ORDER BY).
std::string SelectSql(std::string_view table, Fields fields, std::string_view tail = {});

// Right-trims every text field of the record (trailing blanks).
void TrimRecord(Fields fields, void* record);

}  // namespace sql
