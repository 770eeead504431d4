/*
 * Keeps doubly linked lists as rings: an anchor record closes the ring, so linking and unlinking
 * need no case for the ends. Anchors and nodes alike are cut front to back from large shared
 * blocks, and callers hold only payload pointers, from which the node header is found by a fixed
 * offset. A removed record's bytes are not reused singly; its block is recycled once its last live
 * record is gone. Failures are noted in the anchor's status. The arena lock protects blocks and
 * counters, not the links, so threads sharing one list must take turns themselves.
 */
#include "common/list.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#ifdef BROVAN_LIST_ASAN
#include <sanitizer/asan_interface.h>
#else
// Without AddressSanitizer the markers only evaluate their arguments, so the calls below need no
// conditions of their own.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

// Records of different lists share a block. liveCount is the number of records not yet released,
// anchors included; fill is the offset in storage where the next record starts.
struct ListArenaBlock {
    ListArenaBlock* self;  // the address handed back to free
    int32_t liveCount;
    int32_t fill;
    alignas(kListPayloadAlign) unsigned char storage[kListStorageSize];
};
static_assert(sizeof(ListArenaBlock) == kListBlockSize);
// Together with a fill that is kept a multiple of kListPayloadAlign, this places record starts at
// aligned offsets within the block.
static_assert(offsetof(ListArenaBlock, storage) % kListPayloadAlign == 0);

namespace {

// Emptied blocks kept for the next ones instead of going back to the heap at once: a list read
// again after it was cleared (a dialog's refill) then cuts its nodes from memory already mapped.
constexpr uint32_t kSpareBlocks = 512;

// Blocks that are full but still hold live records appear in no table here; they are reached only
// through the block pointer of their records. blocksInUse counts these and the current one, not
// the spares. The mutex is recursive because ReleaseNodes holds it while ListArenaRelease takes it
// again.
struct ListArena {
    ListArenaBlock* current = nullptr;
    uint32_t blocksInUse = 0;
    ListArenaBlock* spare[kSpareBlocks] = {};
    uint32_t spareCount = 0;
    std::recursive_mutex lock;
};

// Created on first use and never destroyed, so lists released during exit still find their lock.
ListArena& ListInit() {
    static ListArena* arena = new ListArena;
    return *arena;
}

// Rounds up to a multiple of kListPayloadAlign; were that 16, 20 would become (20 + 15) / 16 * 16
// = 32, and 32 would stay 32.
uint32_t Rounded(uint32_t n) {
    return (n + kListPayloadAlign - 1) / kListPayloadAlign * kListPayloadAlign;
}

// Under AddressSanitizer only the cut nodes of a block are addressable: the free tail of its
// storage, the padding behind each payload and a whole released block are poisoned.
void PoisonFreeTail(ListArenaBlock* block) {
    const auto fill = static_cast<uint32_t>(block->fill);
    ASAN_POISON_MEMORY_REGION(block->storage + fill, kListStorageSize - fill);
}

// Cuts n bytes from the current block (a new one when they do not fit); the block the record was cut
// from is handed out while the lock is still held.
void* ListArenaAlloc(uint32_t n, ListArenaBlock** from) {
    ListArena& arena = ListInit();
    std::lock_guard<std::recursive_mutex> guard(arena.lock);
    ListArenaBlock* block = arena.current;
    // The rest of a block that is too full is given up, not searched again later. A request must
    // fit an empty block, since a new one is not checked; for nodes MakeNode refuses larger sizes
    // beforehand.
    if (block == nullptr || static_cast<uint32_t>(block->fill) + n > kListStorageSize) {
        block = arena.spareCount > 0 ? arena.spare[--arena.spareCount]
                                     : static_cast<ListArenaBlock*>(std::malloc(sizeof(ListArenaBlock)));
        if (block == nullptr) {
            // Running out of memory ends the process at once, without exit handlers or
            // destructors, so callers need not expect null from here.
            std::_Exit(1);
        }
        // A spare block was poisoned as a whole when released, so its header must be opened before
        // the writes below; PoisonFreeTail then closes the entire storage, as fill is 0.
        ASAN_UNPOISON_MEMORY_REGION(block, offsetof(ListArenaBlock, storage));
        block->self = block;
        block->liveCount = 0;
        block->fill = 0;
        PoisonFreeTail(block);
        arena.current = block;
        ++arena.blocksInUse;
    }
    unsigned char* record = block->storage + block->fill;
    *from = block;
    ++block->liveCount;
    // Rounding keeps the next record aligned: with an alignment of 16, a 40-byte record cut at
    // fill 32 moves fill to 80, and bytes 72 to 79 are padding.
    block->fill = static_cast<int32_t>(Rounded(static_cast<uint32_t>(block->fill) + n));
    ASAN_UNPOISON_MEMORY_REGION(record, Rounded(n));
    ASAN_POISON_MEMORY_REGION(record + n, Rounded(n) - n);
    return record;
}

// Gives up one record of the block. Nothing is reused until the count reaches zero, so a single
// long-lived node holds its whole block.
void ListArenaRelease(ListArenaBlock* block) {
    ListArena& arena = ListInit();
    std::lock_guard<std::recursive_mutex> guard(arena.lock);
    if (--block->liveCount < 1) {
        // An emptied block must stop being current, or the next allocation would cut from memory
        // that is already a spare or back on the heap.
        if (arena.current == block) {
            arena.current = nullptr;
        }
        --arena.blocksInUse;
        // Has to be read before the block is poisoned.
        ListArenaBlock* self = block->self;
        ASAN_POISON_MEMORY_REGION(self, sizeof(ListArenaBlock));
        if (arena.spareCount < kSpareBlocks) {
            arena.spare[arena.spareCount++] = self;
        } else {
            // Takes back the poisoning above, which is meant only for a block kept as a spare.
            ASAN_UNPOISON_MEMORY_REGION(self, sizeof(ListArenaBlock));
            std::free(self);
        }
    }
}

// Valid only for a payload pointer handed out by this module and not yet removed; nothing is
// checked, and null must be caught by the caller.
ListNode* NodeOf(const void* payload) {
    return reinterpret_cast<ListNode*>(static_cast<char*>(const_cast<void*>(payload)) - kListNodeHeaderSize);
}

void* PayloadOf(ListAnchor* record) {
    return reinterpret_cast<char*>(record) + kListNodeHeaderSize;
}

// The payload of a neighbour, or null when the neighbour is the anchor.
void* PayloadOrNull(ListAnchor* record) {
    return record->anchorFlag ? nullptr : PayloadOf(record);
}

// An empty ring is an anchor that points to itself.
bool IsEmpty(const ListAnchor* list) {
    return list->next == list;
}

// before and after must be neighbours. In an empty list both are the anchor, which then gets the
// record as its first and its last.
void LinkBetween(ListAnchor* record, ListAnchor* before, ListAnchor* after) {
    record->prev = before;
    record->next = after;
    before->next = record;
    after->prev = record;
}

// The record's own links stay as they were; only the neighbours forget it.
void Unlink(ListAnchor* record) {
    record->next->prev = record->prev;
    record->prev->next = record->next;
}

// Makes a node of n payload bytes between two neighbours. A size above kListMaxPayload sets the
// status to 0 and leaves the ring unchanged; a size of 0 is allowed. The payload is not filled
// here, that is left to the caller or to CopyInto.
void* MakeNode(ListAnchor* list, ListAnchor* before, ListAnchor* after, uint32_t n) {
    if (n > kListMaxPayload) {
        list->status = 0;
        return nullptr;
    }
    ListArenaBlock* block = nullptr;
    void* memory = ListArenaAlloc(kListNodeHeaderSize + n, &block);
    auto* node = new (memory) ListNode{};
    // The node remembers its own block because a list may span several, and splicing moves nodes
    // between lists without moving their memory.
    node->block = block;
    node->size = n;
    node->anchorFlag = 0;
    LinkBetween(node, before, after);
    return PayloadOf(node);
}

// A null payload means that the insertion failed, and is passed over. A null source asks for a
// payload of zeros.
void CopyInto(void* payload, const void* src, uint32_t n) {
    if (payload == nullptr || n == 0) {
        return;
    }
    if (src != nullptr) {
        std::memcpy(payload, src, n);
    } else {
        std::memset(payload, 0, n);
    }
}

void ReleaseNodes(ListAnchor* list) {
    // One lock for the whole walk: each release below takes it again cheaply as its owner.
    std::lock_guard<std::recursive_mutex> guard(ListInit().lock);
    ListAnchor* record = list->next;
    while (record != list) {
        // Read before the release, which may poison the block or give it back to the heap.
        ListAnchor* next = record->next;
        ListArenaRelease(record->block);
        record = next;
    }
    list->next = list;
    list->prev = list;
}

// Hands the whole ring of src to the empty anchor dest and leaves src empty.
void ListMoveAll(ListAnchor* dest, ListAnchor* src) {
    // Copying the links of an empty src would leave dest pointing at src's anchor. dest must be
    // empty itself, as its own links are overwritten.
    if (IsEmpty(src)) {
        return;
    }
    dest->next = src->next;
    dest->prev = src->prev;
    dest->next->prev = dest;
    dest->prev->next = dest;
    src->next = src;
    src->prev = src;
}

// Moves every node of src, in order, between the neighbouring records before and after.
void SpliceBetween(ListAnchor* src, ListAnchor* before, ListAnchor* after) {
    if (IsEmpty(src)) {
        return;
    }
    // Only the two ends are relinked, so the cost does not depend on the number of nodes, and
    // payload pointers into src stay valid.
    ListAnchor* first = src->next;
    ListAnchor* last = src->prev;
    before->next = first;
    first->prev = before;
    after->prev = last;
    last->next = after;
    src->next = src;
    src->prev = src;
}

// Merges the statuses before a splice: a failure in either list marks dest, and src starts again
// at 1. Joining a list to itself is refused, since its ring would be cut from its own anchor.
bool TakeStatuses(ListAnchor* dest, ListAnchor* src) {
    if (dest == nullptr || src == nullptr || dest == src) {
        return false;
    }
    dest->status = (dest->status && src->status) ? 1 : 0;
    src->status = 1;
    return true;
}

}  // namespace

// The anchor is a record of the arena too, so even an empty list keeps its block alive until
// ListDestroy.
ListAnchor* ListCreate() {
    ListArenaBlock* block = nullptr;
    void* memory = ListArenaAlloc(kListAnchorSize, &block);
    auto* list = new (memory) ListAnchor{};
    list->block = block;
    list->next = list;
    list->prev = list;
    list->anchorFlag = 1;
    list->status = 1;
    return list;
}

void ListDestroy(ListAnchor** list) {
    if (list == nullptr || *list == nullptr) {
        return;
    }
    // Nodes go first: the walk ends at the anchor and then writes to it, so the anchor's memory
    // must still be held.
    ReleaseNodes(*list);
    ListArenaRelease((*list)->block);
    *list = nullptr;
}

// Empties the list but keeps the anchor, so the pointer stays usable, and forgets an earlier
// failure.
void ListClear(ListAnchor* list) {
    if (list == nullptr) {
        return;
    }
    ReleaseNodes(list);
    list->status = 1;
}

int ListIsEmpty(const ListAnchor* list) {
    return (list == nullptr || IsEmpty(list)) ? 1 : 0;
}

// Walks the whole ring, as no count is stored; ListIsEmpty answers its question without a walk.
uint32_t ListCount(const ListAnchor* list) {
    uint32_t count = 0;
    if (list != nullptr) {
        for (const ListAnchor* record = list->next; record != list; record = record->next) {
            ++count;
        }
    }
    return count;
}

// Before the anchor is the end of the ring, so a null position means the tail here and, in
// ListInsertHead, the head.
void* ListAppend(ListAnchor* list, uint32_t n) {
    return ListInsertBefore(list, nullptr, n);
}

void* ListInsertHead(ListAnchor* list, uint32_t n) {
    return ListInsertAfter(list, nullptr, n);
}

// payload must be a node of this list, which is not verified: the new node goes beside payload
// wherever that is, while a failure is noted in list.
void* ListInsertAfter(ListAnchor* list, void* payload, uint32_t n) {
    if (list == nullptr) {
        return nullptr;
    }
    ListAnchor* before = payload ? NodeOf(payload) : list;
    return MakeNode(list, before, before->next, n);
}

void* ListInsertBefore(ListAnchor* list, void* payload, uint32_t n) {
    if (list == nullptr) {
        return nullptr;
    }
    ListAnchor* after = payload ? NodeOf(payload) : list;
    return MakeNode(list, after->prev, after, n);
}

// Gives null when the node could not be made. Otherwise src must be null or hold at least n
// readable bytes.
void* ListAppendCopyRaw(ListAnchor* list, const void* src, uint32_t n) {
    void* payload = ListAppend(list, n);
    CopyInto(payload, src, n);
    return payload;
}

void* ListInsertHeadCopyRaw(ListAnchor* list, const void* src, uint32_t n) {
    void* payload = ListInsertHead(list, n);
    CopyInto(payload, src, n);
    return payload;
}

void* ListInsertAfterCopyRaw(ListAnchor* list, void* payload, const void* src, uint32_t n) {
    void* made = ListInsertAfter(list, payload, n);
    CopyInto(made, src, n);
    return made;
}

void* ListInsertBeforeCopyRaw(ListAnchor* list, void* payload, const void* src, uint32_t n) {
    void* made = ListInsertBefore(list, payload, n);
    CopyInto(made, src, n);
    return made;
}

void* ListFirst(const ListAnchor* list) {
    return list ? PayloadOrNull(list->next) : nullptr;
}

void* ListLast(const ListAnchor* list) {
    return list ? PayloadOrNull(list->prev) : nullptr;
}

// Gives null after the last node, which ends a loop begun with ListFirst; the ring itself would go
// on through the anchor.
void* ListNext(const void* payload) {
    return payload ? PayloadOrNull(NodeOf(payload)->next) : nullptr;
}

void* ListPrev(const void* payload) {
    return payload ? PayloadOrNull(NodeOf(payload)->prev) : nullptr;
}

// The size asked for at insertion, without header or padding.
uint32_t ListItemSize(const void* payload) {
    return payload ? NodeOf(payload)->size : 0;
}

// Needs no list, as the neighbours are found through the node. The payload must not be used
// afterwards, even though its block may live on.
void ListRemove(void* payload) {
    if (payload == nullptr) {
        return;
    }
    ListNode* node = NodeOf(payload);
    Unlink(node);
    ListArenaRelease(node->block);
}

void* ListRemoveGetNext(void* payload) {
    if (payload == nullptr) {
        return nullptr;
    }
    // Taken before the removal, so a loop can delete the node it stands on and carry on with the
    // result.
    ListAnchor* next = NodeOf(payload)->next;
    ListRemove(payload);
    return PayloadOrNull(next);
}

void* ListRemoveGetPrev(void* payload) {
    if (payload == nullptr) {
        return nullptr;
    }
    ListAnchor* prev = NodeOf(payload)->prev;
    ListRemove(payload);
    return PayloadOrNull(prev);
}

void ListRemoveHead(ListAnchor* list) {
    if (list == nullptr) {
        return;
    }
    // Removing from an empty list counts as a failure and sets the status to 0, whereas ListRemove
    // passes over a null payload without a trace.
    if (IsEmpty(list)) {
        list->status = 0;
        return;
    }
    ListRemove(PayloadOf(list->next));
}

void ListRemoveTail(ListAnchor* list) {
    if (list == nullptr) {
        return;
    }
    if (IsEmpty(list)) {
        list->status = 0;
        return;
    }
    ListRemove(PayloadOf(list->prev));
}

void ListConcat(ListAnchor* dest, ListAnchor* src) {
    if (TakeStatuses(dest, src)) {
        SpliceBetween(src, dest->prev, dest);
    }
}

// Moves all of src behind payload, or to the head when payload is null: A B with X Y spliced after
// A gives A X Y B. src ends empty but still exists.
void ListSpliceAfter(ListAnchor* dest, ListAnchor* src, void* payload) {
    if (!TakeStatuses(dest, src)) {
        return;
    }
    // An empty dest has no node to stand beside, so payload is ignored here.
    if (IsEmpty(dest)) {
        ListMoveAll(dest, src);
        return;
    }
    ListAnchor* before = payload ? NodeOf(payload) : dest;
    SpliceBetween(src, before, before->next);
}

void ListSpliceBefore(ListAnchor* dest, ListAnchor* src, void* payload) {
    if (!TakeStatuses(dest, src)) {
        return;
    }
    if (IsEmpty(dest)) {
        ListMoveAll(dest, src);
        return;
    }
    // Null stands for the anchor, so the nodes of src are added at the end.
    ListAnchor* after = payload ? NodeOf(payload) : dest;
    SpliceBetween(src, after->prev, after);
}

namespace {

// Common start of the two splits: the node at which to cut, or null when nothing moves.
ListAnchor* SplitPoint(ListAnchor* src, ListAnchor* dest, void* payload) {
    if (src == nullptr || dest == nullptr || src == dest) {
        return nullptr;
    }
    // Happens before payload is looked at: with a null payload dest still ends up empty, while src
    // keeps its nodes. payload must therefore belong to src, not to dest.
    if (!IsEmpty(dest)) {
        ListClear(dest);
    }
    if (payload == nullptr) {
        return nullptr;
    }
    ListAnchor* node = NodeOf(payload);
    // The position of an anchor is no place to cut; both lists are marked as failed and src stays
    // whole.
    if (node->anchorFlag) {
        src->status = 0;
        dest->status = 0;
        return nullptr;
    }
    return node;
}

using Link = ListAnchor* ListAnchor::*;

// Moves the nodes from the near end of src up to and including the given one into dest. Looking
// from the head (near = next) this is the split after a node; from the tail, the split before it.
void SplitAt(ListAnchor* src, ListAnchor* dest, void* payload, Link near, Link far) {
    ListAnchor* node = SplitPoint(src, dest, payload);
    if (node == nullptr) {
        return;
    }
    // The cut lies at the far end, so everything moves and src is left empty.
    if (node == src->*far) {
        ListMoveAll(dest, src);
        return;
    }
    // Both are read before any link changes. For A B C D split after B, first is A and rest is C:
    // dest becomes A B and src keeps C D. Split before C, seen from the tail, first is D and rest
    // is B: dest becomes C D, still in order.
    ListAnchor* first = src->*near;
    ListAnchor* rest = node->*near;
    dest->*near = first;
    first->*far = dest;
    dest->*far = node;
    node->*near = dest;
    src->*near = rest;
    rest->*far = src;
}

}  // namespace

void ListSplitAfter(ListAnchor* src, ListAnchor* dest, void* payload) {
    SplitAt(src, dest, payload, &ListAnchor::next, &ListAnchor::prev);
}

void ListSplitBefore(ListAnchor* src, ListAnchor* dest, void* payload) {
    SplitAt(src, dest, payload, &ListAnchor::prev, &ListAnchor::next);
}

// Copies the records of src to the end of dest, giving each copy n bytes. With n = 16 a 12-byte
// record is followed by 4 zero bytes; with n = 8 only its first 8 bytes are taken.
void ListAppendAll(ListAnchor* dest, const ListAnchor* src, uint32_t n) {
    if (dest == nullptr || src == nullptr) {
        return;
    }
    // Fixing the last record beforehand lets a list be appended to itself: A B becomes A B A B and
    // the loop ends, instead of chasing its own copies.
    const void* stop = ListLast(src);
    for (const void* payload = ListFirst(src); payload != nullptr; payload = ListNext(payload)) {
        void* copy = ListAppend(dest, n);
        // n was too large; MakeNode has already set the status of dest to 0.
        if (copy == nullptr) {
            return;
        }
        const uint32_t have = ListItemSize(payload) < n ? ListItemSize(payload) : n;
        std::memcpy(copy, payload, have);
        std::memset(static_cast<char*>(copy) + have, 0, n - have);
        if (payload == stop) {
            return;
        }
    }
}

// A missing list reads as failed.
int32_t ListStatus(const ListAnchor* list) {
    return list ? list->status : 0;
}

// Hands the list back so that the call can be used inside an expression.
ListAnchor* ListResetStatus(ListAnchor* list) {
    if (list != nullptr) {
        list->status = 1;
    }
    return list;
}

void ListDump(const char* title, const ListAnchor* list) {
    std::fprintf(stderr, "%s\n", title ? title : "");
    if (list != nullptr) {
        // Starting at the anchor with the test at the end prints a line even for an empty list.
        const ListAnchor* record = list;
        do {
            // The anchor has no size field; its line shows 0.
            const long size =
                record->anchorFlag ? 0L : static_cast<long>(static_cast<const ListNode*>(record)->size);
            std::fprintf(stderr, "%8" PRIxPTR " %8" PRIxPTR " %8" PRIxPTR " %ld %s ",
                         reinterpret_cast<uintptr_t>(record), reinterpret_cast<uintptr_t>(record->next),
                         reinterpret_cast<uintptr_t>(record->prev), size,
                         record->anchorFlag ? "Anchor" : "Data");
            // Neighbours must point back at each other; a mismatch shows where the ring was
            // damaged.
            if (record->next->prev != record) {
                std::fputs(" Next Prev error!!", stderr);
            }
            if (record->prev->next != record) {
                std::fputs(" Prev Next error!!", stderr);
            }
            std::fputs("\n", stderr);
            record = record->next;
        } while (record != list);
    }
    std::fputs("End of list dump\n", stderr);
}

namespace listdetail {

// where is the accessor's signature; the type is cut from its "T = ..." part where the compiler wrote one.
void RecordTooShort(uint32_t recordSize, std::size_t typeSize, const char* where) {
    // The whole signature serves as the name when it contains no "T = ".
    std::string_view type = where;
    if (const char* named = std::strstr(where, "T = ")) {
        // Skips the four characters of "T = " and stops at ';' or ']', so "[with T = Item]" gives
        // "Item".
        type = std::string_view(named + 4, std::strcspn(named + 4, ";]"));
    }
    std::fprintf(stderr, "list record of %" PRIu32 " bytes read as %.*s of %zu bytes\n", recordSize,
                 static_cast<int>(type.size()), type.data(), typeSize);
    // Does not return, so the caller cannot go on to read past the record.
    std::abort();
}

}  // namespace listdetail

void ListDebugValue(uint32_t value) {
    // Hexadecimal, padded with blanks to eight places and without a line end: 255 gives six blanks
    // and "ff".
    std::fprintf(stderr, "%8x", value);
}

ListArenaInfo ListArenaInspect() {
    ListArena& arena = ListInit();
    // The lock makes the figures agree with one another; they may be out of date once it is
    // released.
    std::lock_guard<std::recursive_mutex> guard(arena.lock);
    ListArenaInfo info{arena.current, 0, 0, arena.blocksInUse};
    if (arena.current != nullptr) {
        info.fill = static_cast<uint32_t>(arena.current->fill);
        info.liveCount = arena.current->liveCount;
    }
    return info;
}
