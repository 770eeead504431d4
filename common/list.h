#pragma once
// The list container: an anchored, circular, doubly linked list of byte copies of fixed-layout
// records. Nodes of every list are cut from shared arena blocks; a block goes back to the heap when
// its last node is released. A list is known by its anchor, an element by its payload address.

#include <cstdint>
#include <type_traits>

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

namespace listdetail {
// Records are byte copies: only trivially copyable types may be put in a list.
template <class T>
constexpr bool kCopyable = std::is_void_v<std::remove_cv_t<T>> || std::is_trivially_copyable_v<T>;
}  // namespace listdetail

// Arena geometry, exposed for tests.
inline constexpr uint32_t kListBlockSize = 25012;
inline constexpr uint32_t kListStorageSize = 25000;

ListAnchor* ListCreate();
void ListDestroy(ListAnchor** list);
void ListClear(ListAnchor* list);
int ListIsEmpty(const ListAnchor* list);
uint32_t ListCount(const ListAnchor* list);

void* ListAppend(ListAnchor* list, uint32_t n);
void* ListInsertHead(ListAnchor* list, uint32_t n);
void* ListInsertAfter(ListAnchor* list, void* payload, uint32_t n);
void* ListInsertBefore(ListAnchor* list, void* payload, uint32_t n);

void ListAppendCopyRaw(ListAnchor* list, const void* src, uint32_t n);
void ListInsertHeadCopyRaw(ListAnchor* list, const void* src, uint32_t n);
void ListInsertAfterCopyRaw(ListAnchor* list, void* payload, const void* src, uint32_t n);
void ListInsertBeforeCopyRaw(ListAnchor* list, void* payload, const void* src, uint32_t n);

template <class T>
void ListAppendCopy(ListAnchor* list, const T* src, uint32_t n) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    ListAppendCopyRaw(list, src, n);
}
template <class T>
void ListInsertHeadCopy(ListAnchor* list, const T* src, uint32_t n) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    ListInsertHeadCopyRaw(list, src, n);
}
template <class T>
void ListInsertAfterCopy(ListAnchor* list, void* payload, const T* src, uint32_t n) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    ListInsertAfterCopyRaw(list, payload, src, n);
}
template <class T>
void ListInsertBeforeCopy(ListAnchor* list, void* payload, const T* src, uint32_t n) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    ListInsertBeforeCopyRaw(list, payload, src, n);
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

void ListConcat(ListAnchor* dest, ListAnchor* src);
void ListSpliceAfter(ListAnchor* dest, ListAnchor* src, void* payload);
void ListSpliceBefore(ListAnchor* dest, ListAnchor* src, void* payload);
void ListSplitAfter(ListAnchor* src, ListAnchor* dest, void* payload);
void ListSplitBefore(ListAnchor* src, ListAnchor* dest, void* payload);
void ListAppendAll(ListAnchor* dest, const ListAnchor* src, uint32_t n);

int32_t ListStatus(const ListAnchor* list);
ListAnchor* ListResetStatus(ListAnchor* list);
void ListDump(const char* title, const ListAnchor* list);
void ListDebugValue(uint32_t value);

// Typed walking, for callers that cast each payload to their record type.
template <class T>
T* ListFirstAs(const ListAnchor* list) {
    static_assert(listdetail::kCopyable<T>, "list records must be trivially copyable");
    return static_cast<T*>(ListFirst(list));
}
template <class T>
T* ListNextAs(const T* payload) {
    return static_cast<T*>(ListNext(payload));
}
