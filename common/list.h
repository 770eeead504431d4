#pragma once
// The list container: an anchored, circular, doubly linked list of byte copies of fixed-layout
// records. Nodes of every list are cut from shared arena blocks; a block goes back to the heap when
// its last node is released. A list is known by its anchor, an element by its payload address.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Nodes share one heap block, so AddressSanitizer sees no bounds between records by itself: its
// builds poison the arena's free space and the padding behind each payload.
#if defined(__SANITIZE_ADDRESS__)
#define BROVAN_LIST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BROVAN_LIST_ASAN 1
#endif
#endif

// Debug and sanitizer builds check every typed access against the size the node was made with.
#if !defined(NDEBUG) || defined(BROVAN_LIST_ASAN)
#define BROVAN_LIST_CHECKED 1
#endif

struct ListArenaBlock;

struct ListAnchor {
    ListAnchor* next;
    ListAnchor* prev;
    ListArenaBlock* block;
    int32_t anchorFlag;
    int32_t status;
};

struct ListNode : ListAnchor {
    uint32_t size;
};

// Records hold doubles and pointers, so every anchor, node and payload starts on an 8-byte boundary:
// the fill of a block is rounded up to a multiple of 8 and the node header is a multiple of 8 long.
inline constexpr uint32_t kListPayloadAlign = 8;
inline constexpr uint32_t kListAnchorSize = sizeof(ListAnchor);
inline constexpr uint32_t kListNodeHeaderSize = sizeof(ListNode);
static_assert(kListAnchorSize % kListPayloadAlign == 0 && kListNodeHeaderSize % kListPayloadAlign == 0);

// Arena geometry, exposed for tests. A block is its header (own address, live count, fill: 16 bytes
// with 64-bit pointers) followed by the 25000-byte storage area.
inline constexpr uint32_t kListStorageSize = 25000;
inline constexpr uint32_t kListBlockSize = 16 + kListStorageSize;
static_assert(kListStorageSize % kListPayloadAlign == 0);

// The largest payload: a node must fit into the storage area of one block. An insert asking for more
// is refused: it returns null, makes no node and sets the list's status to 0.
inline constexpr uint32_t kListMaxPayload = kListStorageSize - kListNodeHeaderSize;

namespace listdetail {
template <class T>
constexpr bool kIsVoid = std::is_void_v<std::remove_cv_t<T>>;
// Records are byte copies: only trivially copyable types may be put in a list.
template <class T>
constexpr bool kCopyable = kIsVoid<T> || std::is_trivially_copyable_v<T>;
template <class T>
constexpr bool kFitsAlignment = kIsVoid<T> ||
                                alignof(std::conditional_t<kIsVoid<T>, char, T>) <= kListPayloadAlign;
}  // namespace listdetail

ListAnchor* ListCreate();
void ListDestroy(ListAnchor** list);
void ListClear(ListAnchor* list);
int ListIsEmpty(const ListAnchor* list);
uint32_t ListCount(const ListAnchor* list);

// A list owned by one scope (a dialog, a function), destroyed with it.
class OwnedList {
public:
    OwnedList() : list_(ListCreate()) {}
    ~OwnedList() { ListDestroy(&list_); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ListAnchor* get() const { return list_; }

private:
    ListAnchor* list_;
};

void* ListAppend(ListAnchor* list, uint32_t n);
void* ListInsertHead(ListAnchor* list, uint32_t n);
void* ListInsertAfter(ListAnchor* list, void* payload, uint32_t n);
void* ListInsertBefore(ListAnchor* list, void* payload, uint32_t n);

// The copying inserts return the new payload, or null for a null list or a refused size.
void* ListAppendCopyRaw(ListAnchor* list, const void* src, uint32_t n);
void* ListInsertHeadCopyRaw(ListAnchor* list, const void* src, uint32_t n);
void* ListInsertAfterCopyRaw(ListAnchor* list, void* payload, const void* src, uint32_t n);
void* ListInsertBeforeCopyRaw(ListAnchor* list, void* payload, const void* src, uint32_t n);

template <class T>
void* ListAppendCopy(ListAnchor* list, const T* src, uint32_t n) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    static_assert(listdetail::kFitsAlignment<T>, "list payloads are aligned to 8 bytes only");
    return ListAppendCopyRaw(list, src, n);
}
template <class T>
void* ListInsertHeadCopy(ListAnchor* list, const T* src, uint32_t n) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    static_assert(listdetail::kFitsAlignment<T>, "list payloads are aligned to 8 bytes only");
    return ListInsertHeadCopyRaw(list, src, n);
}
template <class T>
void* ListInsertAfterCopy(ListAnchor* list, void* payload, const T* src, uint32_t n) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    static_assert(listdetail::kFitsAlignment<T>, "list payloads are aligned to 8 bytes only");
    return ListInsertAfterCopyRaw(list, payload, src, n);
}
template <class T>
void* ListInsertBeforeCopy(ListAnchor* list, void* payload, const T* src, uint32_t n) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    static_assert(listdetail::kFitsAlignment<T>, "list payloads are aligned to 8 bytes only");
    return ListInsertBeforeCopyRaw(list, payload, src, n);
}

void* ListFirst(const ListAnchor* list);
void* ListLast(const ListAnchor* list);
void* ListNext(const void* payload);
void* ListPrev(const void* payload);
uint32_t ListItemSize(const void* payload);

void ListRemove(void* payload);
void* ListRemoveGetNext(void* payload);
void* ListRemoveGetPrev(void* payload);
void ListRemoveHead(ListAnchor* list);
void ListRemoveTail(ListAnchor* list);

// Moving nodes between a list and itself would break the ring: these do nothing when both
// arguments are the same list.
void ListConcat(ListAnchor* dest, ListAnchor* src);
void ListSpliceAfter(ListAnchor* dest, ListAnchor* src, void* payload);
void ListSpliceBefore(ListAnchor* dest, ListAnchor* src, void* payload);
void ListSplitAfter(ListAnchor* src, ListAnchor* dest, void* payload);
void ListSplitBefore(ListAnchor* src, ListAnchor* dest, void* payload);
// Copies at most the size of each source payload; bytes beyond it are zeroed. Appending a list to
// itself copies each of its original nodes once.
void ListAppendAll(ListAnchor* dest, const ListAnchor* src, uint32_t n);

int32_t ListStatus(const ListAnchor* list);
ListAnchor* ListResetStatus(ListAnchor* list);
// Both write to stderr.
void ListDump(const char* title, const ListAnchor* list);
void ListDebugValue(uint32_t value);

// A look at the arena for tests and diagnostics.
struct ListArenaInfo {
    const ListArenaBlock* currentBlock;  // null when the next allocation starts a new block
    uint32_t fill;                       // of the current block
    int32_t liveCount;                   // of the current block
    uint32_t blocksInUse;                // blocks of the process still allocated
};
ListArenaInfo ListArenaInspect();

namespace listdetail {
// Reading a record through a type longer than its node is a programming fault: reports both sizes
// and the type on stderr and aborts.
[[noreturn]] void RecordTooShort(uint32_t recordSize, std::size_t typeSize, const char* where);

template <class T>
T* As(void* payload) {
    static_assert(kCopyable<T>, "list records must be trivially copyable");
#ifdef BROVAN_LIST_CHECKED
    if constexpr (!kIsVoid<T>) {
        if (payload != nullptr && ListItemSize(payload) < sizeof(T)) {
            RecordTooShort(ListItemSize(payload), sizeof(T), __PRETTY_FUNCTION__);
        }
    }
#endif
    return static_cast<T*>(payload);
}
}  // namespace listdetail

// Typed access, for callers that read each payload as their record type. A list holding records of
// several sizes is read through the type of the smallest of them (a common header) until the caller
// has told the records apart.
template <class T>
T* ListFirstAs(const ListAnchor* list) {
    return listdetail::As<T>(ListFirst(list));
}
template <class T>
T* ListLastAs(const ListAnchor* list) {
    return listdetail::As<T>(ListLast(list));
}
template <class T>
T* ListNextAs(const T* payload) {
    return listdetail::As<T>(ListNext(payload));
}
template <class T>
T* ListPrevAs(const T* payload) {
    return listdetail::As<T>(ListPrev(payload));
}
// A payload handed on untyped (a report row, a dialog's row data) read as its record type. The
// pointer must be a payload's own address, as the check reads the node in front of it.
template <class T>
T* ListItemAs(void* payload) {
    return listdetail::As<T>(payload);
}
template <class T>
const T* ListItemAs(const void* payload) {
    return listdetail::As<const T>(const_cast<void*>(payload));
}

// Appends a copy of rec and returns it typed; null for a null list.
template <class T>
T* ListAppendAs(ListAnchor* list, const T& rec) {
    return static_cast<T*>(ListAppendCopy(list, &rec, sizeof rec));
}
