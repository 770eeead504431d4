/*
 * Exercises the linked list and the block arena its nodes are cut from. Lists are built from small
 * values, changed by one operation, then read back in both directions or record by record. Callers
 * hold payload addresses, and the node header lies directly in front of each payload. The arena is
 * shared by the lists, so tests that count blocks or fill first force a fresh block and compare
 * against a snapshot. Checks on wrong-type reads and poisoned memory are built only when their
 * macros are defined.
 */
#include "common/list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The name field holds exactly "ŠKOLA": 6 bytes in UTF-8, since Š takes two, plus the terminator.
// The double makes the struct sensitive to payload alignment.
struct Row {
    int32_t code;
    char name[7];
    double amount;
};

// A list of int payloads built from values; destroyed by the fixture.
class ListTest : public ::testing::Test {
  protected:
    // Destroys the lists registered in lists_, so a test must leave their links intact. A list
    // made directly with ListCreate must be pushed there or destroyed by the test itself.
    void TearDown() override {
        for (ListAnchor*& list : lists_) {
            ListDestroy(&list);
        }
    }
    // Registers the list with the fixture, so callers must not destroy the returned pointer
    // themselves: lists_ would keep a stale copy of it.
    ListAnchor* Make(const std::vector<int>& values) {
        ListAnchor* list = ListCreate();
        for (int v : values) {
            ListAppendCopy(list, &v, sizeof v);
        }
        lists_.push_back(list);
        return list;
    }
    std::vector<ListAnchor*> lists_;
};

// Reads the payloads as int, so it suits only lists of int records. An empty list yields an empty
// vector, because the first and last lookups return null. The expectations inside are not fatal,
// so the values are returned even when the two walks disagree.
std::vector<int> Values(const ListAnchor* list) {
    std::vector<int> out;
    for (const int* p = ListFirstAs<int>(list); p != nullptr; p = ListNextAs(p)) {
        out.push_back(*p);
    }
    // Walking backwards must see the same ring.
    std::vector<int> back;
    for (const int* p = ListLastAs<int>(list); p != nullptr; p = ListPrevAs(p)) {
        back.insert(back.begin(), *p);
    }
    EXPECT_EQ(out, back);
    EXPECT_EQ(out.size(), ListCount(list));
    return out;
}

// The payload at a 0-based index, or null for -1.
void* At(const ListAnchor* list, int index) {
    if (index < 0) {
        return nullptr;
    }
    void* p = ListFirst(list);
    // Index 2 takes two steps from the head. Stepping past the tail gives null, and ListNext
    // accepts null, so an index that is too large ends as null too.
    while (index-- > 0) {
        p = ListNext(p);
    }
    return p;
}

// Covers an empty list first: both ends are null and the status starts at 1. Then two records go
// in, the later one at the head, so the order is 8, 7 and the ends have null neighbours.
TEST_F(ListTest, RecordsAreCopiedAndWalkedBothWays) {
    ListAnchor* list = ListCreate();
    lists_.push_back(list);
    EXPECT_EQ(ListFirst(list), nullptr);
    EXPECT_EQ(ListLast(list), nullptr);
    EXPECT_EQ(ListIsEmpty(list), 1);
    EXPECT_EQ(ListStatus(list), 1);

    Row row{7, "ŠKOLA", 2.5};
    ListAppendCopy(list, &row, sizeof row);
    row.code = 8;  // the list keeps its own copy
    row.amount = -1.25;
    ListInsertHeadCopy(list, &row, sizeof row);

    auto* first = ListFirstAs<Row>(list);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->code, 8);
    auto* second = ListNextAs(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->code, 7);
    EXPECT_STREQ(second->name, "ŠKOLA");
    EXPECT_EQ(second->amount, 2.5);
    EXPECT_EQ(ListNext(second), nullptr);
    EXPECT_EQ(ListPrev(first), nullptr);
    EXPECT_EQ(ListLast(list), second);
    EXPECT_EQ(ListItemSize(second), sizeof(Row));
    EXPECT_EQ(ListCount(list), 2u);
    EXPECT_EQ(ListIsEmpty(list), 0);
}

// Each call gets null where a list or payload belongs. Queries answer as for an empty list, except
// that the status is 0, where a new list reports 1.
TEST_F(ListTest, NullListsAndPayloadsAreTolerated) {
    int v = 1;
    EXPECT_EQ(ListIsEmpty(nullptr), 1);
    EXPECT_EQ(ListCount(nullptr), 0u);
    EXPECT_EQ(ListStatus(nullptr), 0);
    EXPECT_EQ(ListFirst(nullptr), nullptr);
    EXPECT_EQ(ListLast(nullptr), nullptr);
    EXPECT_EQ(ListNext(nullptr), nullptr);
    EXPECT_EQ(ListPrev(nullptr), nullptr);
    EXPECT_EQ(ListItemSize(nullptr), 0u);
    EXPECT_EQ(ListAppend(nullptr, 4), nullptr);
    EXPECT_EQ(ListAppendCopy(nullptr, &v, sizeof v), nullptr);
    EXPECT_EQ(ListRemoveGetNext(nullptr), nullptr);
    EXPECT_EQ(ListResetStatus(nullptr), nullptr);
    // These calls are checked only by returning without a crash.
    ListRemove(nullptr);
    ListClear(nullptr);
    ListRemoveHead(nullptr);
    ListConcat(nullptr, nullptr);
    ListDestroy(nullptr);
}

// This list is kept out of lists_, since the test destroys it itself. The second call shows that a
// variable already set to null may be passed again.
TEST_F(ListTest, DestroyNullsTheCallersVariable) {
    ListAnchor* list = ListCreate();
    int v = 3;
    ListAppendCopy(list, &v, sizeof v);
    ListDestroy(&list);
    EXPECT_EQ(list, nullptr);
    ListDestroy(&list);
    EXPECT_EQ(list, nullptr);
}

// A null neighbour acts like the ring's anchor: inserting after it lands at the head, and
// inserting before it lands at the tail. Index -1 produces that null through At.
TEST_F(ListTest, InsertsLandWhereAsked) {
    enum Op { kAppend, kHead, kAfter, kBefore };
    struct Case {
        const char* name;
        Op op;
        int at;  // index of the neighbour, -1 for none
        std::vector<int> want;
    };
    const Case cases[] = {
        {"append", kAppend, -1, {1, 2, 3, 9}},
        {"head", kHead, -1, {9, 1, 2, 3}},
        {"after middle", kAfter, 1, {1, 2, 9, 3}},
        {"after last", kAfter, 2, {1, 2, 3, 9}},
        {"after none is head", kAfter, -1, {9, 1, 2, 3}},
        {"before first", kBefore, 0, {9, 1, 2, 3}},
        {"before middle", kBefore, 1, {1, 9, 2, 3}},
        {"before none is tail", kBefore, -1, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListAnchor* list = Make({1, 2, 3});
        const int v = 9;
        void* made = nullptr;
        switch (c.op) {
            case kAppend:
                made = ListAppendCopy(list, &v, sizeof v);
                break;
            case kHead:
                made = ListInsertHeadCopy(list, &v, sizeof v);
                break;
            case kAfter:
                made = ListInsertAfterCopy(list, At(list, c.at), &v, sizeof v);
                break;
            case kBefore:
                made = ListInsertBeforeCopy(list, At(list, c.at), &v, sizeof v);
                break;
        }
        ASSERT_NE(made, nullptr);
        // The insert calls return the new payload's address, which is read here before the whole
        // order is compared.
        EXPECT_EQ(*ListItemAs<int>(made), 9);
        EXPECT_EQ(Values(list), c.want);
    }
}

// Follows the status flag along with the contents. Removing from an empty list sets it to 0, and
// it stays 0 until it is reset or the list is cleared; successful removals leave it at 1.
TEST_F(ListTest, RemovesReturnNeighboursAndMarkEmptyRemovals) {
    ListAnchor* list = Make({1, 2, 3, 4});
    // From {1, 2, 3, 4} this takes out 2 and returns 3. Removing the last record, 4, then has no
    // next, and removing the first, 1, has no previous, so both return null and only 3 is left.
    void* next = ListRemoveGetNext(At(list, 1));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(*ListItemAs<int>(next), 3);
    EXPECT_EQ(ListRemoveGetNext(ListLast(list)), nullptr);
    EXPECT_EQ(ListRemoveGetPrev(ListFirst(list)), nullptr);
    EXPECT_EQ(Values(list), std::vector<int>{3});
    ListRemove(ListFirst(list));
    EXPECT_EQ(ListIsEmpty(list), 1);

    ListAnchor* two = Make({5, 6, 7});
    ListRemoveHead(two);
    ListRemoveTail(two);
    EXPECT_EQ(Values(two), std::vector<int>{6});
    EXPECT_EQ(ListStatus(two), 1);

    ListRemoveHead(list);
    EXPECT_EQ(ListStatus(list), 0);
    EXPECT_EQ(ListResetStatus(list), list);
    EXPECT_EQ(ListStatus(list), 1);
    ListRemoveTail(list);
    EXPECT_EQ(ListStatus(list), 0);
    ListClear(list);  // clearing an empty list only resets the status
    EXPECT_EQ(ListStatus(list), 1);
    EXPECT_EQ(ListIsEmpty(list), 1);

    ListClear(two);
    EXPECT_EQ(ListIsEmpty(two), 1);
    // The payload here is a pointer, not an int, so the list is checked by count and not through
    // Values.
    ListAppendCopy(two, &list, sizeof list);  // a cleared list stays usable
    EXPECT_EQ(ListCount(two), 1u);
}

// The source is {7, 8} in each case and must end up empty, with its order kept inside the
// destination. For example, splicing after index 0 of {1, 2} gives {1, 7, 8, 2}. A null position
// means the head for "after" and the tail for "before", as with single inserts.
TEST_F(ListTest, ConcatAndSpliceMoveTheWholeSource) {
    enum Op { kConcat, kAfter, kBefore };
    struct Case {
        const char* name;
        Op op;
        std::vector<int> dest;
        int at;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"concat", kConcat, {1, 2}, -1, {1, 2, 7, 8}},
        {"concat into empty", kConcat, {}, -1, {7, 8}},
        {"after first", kAfter, {1, 2}, 0, {1, 7, 8, 2}},
        {"after last", kAfter, {1, 2}, 1, {1, 2, 7, 8}},
        {"after none is head", kAfter, {1, 2}, -1, {7, 8, 1, 2}},
        {"after into empty", kAfter, {}, -1, {7, 8}},
        {"before last", kBefore, {1, 2}, 1, {1, 7, 8, 2}},
        {"before none is tail", kBefore, {1, 2}, -1, {1, 2, 7, 8}},
        {"before into empty", kBefore, {}, -1, {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListAnchor* dest = Make(c.dest);
        ListAnchor* src = Make({7, 8});
        switch (c.op) {
            case kConcat:
                ListConcat(dest, src);
                break;
            case kAfter:
                ListSpliceAfter(dest, src, At(dest, c.at));
                break;
            case kBefore:
                ListSpliceBefore(dest, src, At(dest, c.at));
                break;
        }
        EXPECT_EQ(Values(dest), c.want);
        // The source anchor survives the move and still answers queries; the fixture destroys it
        // later.
        EXPECT_EQ(ListIsEmpty(src), 1);
    }
}

// A failed status travels with the records: the destination takes over the source's 0, and the
// source goes back to 1.
TEST_F(ListTest, MovesCombineStatusesAndRefuseTheSameList) {
    ListAnchor* dest = Make({1});
    ListAnchor* src = Make({});
    ListRemoveHead(src);  // status 0
    int v = 2;
    // Appending does not clear the 0 left by the removal above, so the source reaches ListConcat
    // with a record and a failed status.
    ListAppendCopy(src, &v, sizeof v);
    ListConcat(dest, src);
    EXPECT_EQ(ListStatus(dest), 0);
    EXPECT_EQ(ListStatus(src), 1);
    EXPECT_EQ(ListIsEmpty(src), 1);
    EXPECT_EQ(Values(dest), (std::vector<int>{1, 2}));

    // Source and destination are the same list here. Each call must leave the ring as it was,
    // since clearing the destination or relinking it into itself would lose the records.
    ListConcat(dest, dest);
    ListSpliceAfter(dest, dest, nullptr);
    ListSplitAfter(dest, dest, ListFirst(dest));
    EXPECT_EQ(Values(dest), (std::vector<int>{1, 2}));
}

// ListSplitAfter moves everything from the head through the given node, while ListSplitBefore
// moves the given node and everything behind it. With {1, 2, 3, 4}, "after" index 1 moves {1, 2}
// and "before" index 2 moves {3, 4}. The destination's old {8, 9} disappears even when a null
// position moves nothing.
TEST_F(ListTest, SplitsMoveTheirPartToAClearedDestination) {
    enum Op { kAfter, kBefore };
    struct Case {
        const char* name;
        Op op;
        int at;
        std::vector<int> wantDest;
        std::vector<int> wantSrc;
    };
    const Case cases[] = {
        {"after first moves that node", kAfter, 0, {1}, {2, 3, 4}},
        {"after middle", kAfter, 1, {1, 2}, {3, 4}},
        {"after last moves the ring", kAfter, 3, {1, 2, 3, 4}, {}},
        {"after none moves nothing", kAfter, -1, {}, {1, 2, 3, 4}},
        {"before first moves the ring", kBefore, 0, {1, 2, 3, 4}, {}},
        {"before middle", kBefore, 2, {3, 4}, {1, 2}},
        {"before last", kBefore, 3, {4}, {1, 2, 3}},
        {"before none moves nothing", kBefore, -1, {}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListAnchor* src = Make({1, 2, 3, 4});
        ListAnchor* dest = Make({8, 9});  // cleared before the move
        if (c.op == kAfter) {
            ListSplitAfter(src, dest, At(src, c.at));
        } else {
            ListSplitBefore(src, dest, At(src, c.at));
        }
        EXPECT_EQ(Values(dest), c.wantDest);
        EXPECT_EQ(Values(src), c.wantSrc);
        EXPECT_EQ(ListStatus(src), 1);
        EXPECT_EQ(ListStatus(dest), 1);
    }
}

// Differs from the null position, which moves nothing but keeps both statuses at 1: a position
// that resolves to the source's anchor also moves nothing, yet sets both to 0.
TEST_F(ListTest, SplitAtTheAnchorMovesNothingAndMarksBoth) {
    ListAnchor* src = Make({1, 2});
    ListAnchor* dest = Make({});
    // The payload address that converts back to the anchor itself.
    void* anchorPayload = reinterpret_cast<char*>(src) + kListNodeHeaderSize;
    ListSplitAfter(src, dest, anchorPayload);
    EXPECT_EQ(Values(src), (std::vector<int>{1, 2}));
    EXPECT_EQ(ListIsEmpty(dest), 1);
    EXPECT_EQ(ListStatus(src), 0);
    EXPECT_EQ(ListStatus(dest), 0);
}

// The size passed to ListAppendAll is the size of each copy, which may exceed the source record.
// The copy must then read only the bytes the record has and fill the rest with zeros.
TEST_F(ListTest, AppendAllCopiesWithinEachSourcePayload) {
    ListAnchor* src = Make({});
    const char shortText[3] = "ab";
    ListAppendCopy(src, shortText, sizeof shortText);
    const char longText[6] = "cdefg";
    ListAppendCopy(src, longText, sizeof longText);

    ListAnchor* dest = Make({});
    ListAppendAll(dest, src, 6);
    ASSERT_EQ(ListCount(dest), 2u);
    const char* first = ListFirstAs<char>(dest);
    // The source record is 3 bytes, "ab" and its terminator, so the last 3 of the 6 are fill. The
    // explicit length keeps the comparison from stopping at the first zero.
    EXPECT_EQ(std::string(first, 6), std::string("ab\0\0\0\0", 6));
    EXPECT_EQ(ListItemSize(first), 6u);
    EXPECT_STREQ(ListNextAs(first), "cdefg");

    // Appending a list to itself must copy just the records present at the start; a walk that
    // followed the growing tail would not end.
    ListAnchor* self = Make({1, 2});
    ListAppendAll(self, self, sizeof(int));
    EXPECT_EQ(Values(self), (std::vector<int>{1, 2, 1, 2}));
}

// Forces the next allocation into a new block: a node of the largest payload never shares a block,
// and releasing it frees that block.
void StartFreshBlock(ListAnchor* list) {
    ListRemove(ListAppend(list, kListMaxPayload));
    // A fatal assertion needs a function returning void and leaves only this helper, so the
    // calling test carries on after a failure here.
    ASSERT_EQ(ListArenaInspect().currentBlock, nullptr);
}

// Computes the space a node takes: header plus payload, rounded up to a whole alignment step by
// integer division. With an alignment of 8, a sum of 61 becomes 68 / 8 = 8 steps, or 64 bytes,
// while a sum of 64 stays 64.
uint32_t RoundedNode(uint32_t payload) {
    return (kListNodeHeaderSize + payload + kListPayloadAlign - 1) / kListPayloadAlign * kListPayloadAlign;
}

TEST_F(ListTest, FillAdvancesInWholeAlignedSteps) {
    ListAnchor* list = Make({});
    // The sizes include zero and lie on and around a multiple of 8, where a rounding mistake would
    // show.
    for (uint32_t n : {0u, 1u, 7u, 8u, 9u, 61u}) {
        SCOPED_TRACE(n);
        StartFreshBlock(list);
        void* payload = ListAppend(list, n);
        EXPECT_EQ(ListItemSize(payload), n);
        // The block is fresh, so its fill is the size of this single node.
        EXPECT_EQ(ListArenaInspect().fill, RoundedNode(n));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(payload) % kListPayloadAlign, 0u);
        // Empties the list again, so that the next round starts without this record.
        ListRemove(payload);
    }
}

// Alternates odd-sized records with Row records, so a node cut without rounding would push the
// next Row's double off its boundary.
TEST_F(ListTest, RecordsOfOddSizesKeepDoublesAligned) {
    ListAnchor* list = Make({});
    for (uint32_t n : {1u, 13u, 3u, 20u}) {
        ListAppend(list, n);
        Row row{static_cast<int32_t>(n), "x", n * 0.5};
        ListAppendCopy(list, &row, sizeof row);
    }
    // Records of several sizes: each is read as a Row only once its size says it is one.
    double sum = 0;
    for (void* p = ListFirst(list); p != nullptr; p = ListNext(p)) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(Row), 0u);
        // None of the odd sizes equals sizeof(Row), so the size alone tells the two kinds apart.
        if (ListItemSize(p) == sizeof(Row)) {
            sum += ListItemAs<Row>(p)->amount;
        }
    }
    // The amounts are half of 1, 13, 3 and 20: 37 * 0.5 = 18.5. Halves are exact in binary, so
    // plain equality works.
    EXPECT_EQ(sum, 18.5);
}

// Probes the limit of a block from both sides: a node that ends exactly at the storage size stays
// in the block, and one byte more opens another.
TEST_F(ListTest, ANodeThatFillsTheBlockExactlyStaysInIt) {
    struct Case {
        uint32_t extra;
        bool sameBlock;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.extra);
        ListAnchor* list = Make({});
        StartFreshBlock(list);
        ListAppend(list, 100);
        // The snapshot has to be taken between the two appends: the size of the second is derived
        // from its fill, and its block is compared afterwards.
        const ListArenaInfo before = ListArenaInspect();
        ASSERT_EQ(before.fill, RoundedNode(100));
        // Leaves room for the second node's own header. With extra 0, header plus payload equals
        // the free space; with extra 1 it is one byte too long.
        const uint32_t rest = kListStorageSize - before.fill - kListNodeHeaderSize + c.extra;
        ASSERT_NE(ListAppend(list, rest), nullptr);
        const ListArenaInfo after = ListArenaInspect();
        EXPECT_EQ(after.currentBlock == before.currentBlock, c.sameBlock);
        if (c.sameBlock) {
            EXPECT_EQ(after.fill, kListStorageSize);
            EXPECT_EQ(after.liveCount, 2);
        } else {
            // The new block holds only the second record. The first block still holds the 100-byte
            // record, so it stays in use and the total grows by one.
            EXPECT_EQ(after.liveCount, 1);
            EXPECT_EQ(after.blocksInUse, before.blocksInUse + 1);
        }
    }
}

TEST_F(ListTest, ABlockIsFreedWithItsLastRecord) {
    ListAnchor* list = Make({});
    StartFreshBlock(list);
    // The list's anchor was made before the fresh block and keeps its own block in use, so the
    // counts below are relative to this figure.
    const uint32_t baseline = ListArenaInspect().blocksInUse;

    void* lonely = ListAppend(list, 8);
    EXPECT_EQ(ListArenaInspect().blocksInUse, baseline + 1);
    ListRemove(lonely);
    EXPECT_EQ(ListArenaInspect().currentBlock, nullptr);
    EXPECT_EQ(ListArenaInspect().blocksInUse, baseline);

    // A block that is no longer current is freed too, and the current one is left alone.
    void* old = ListAppend(list, 8);
    // A payload of the largest size cannot join the block of the 8-byte record, so it makes a new
    // block current while the old one is still in use.
    void* big = ListAppend(list, kListMaxPayload);
    const ListArenaBlock* current = ListArenaInspect().currentBlock;
    EXPECT_EQ(ListArenaInspect().blocksInUse, baseline + 2);
    ListRemove(old);
    EXPECT_EQ(ListArenaInspect().blocksInUse, baseline + 1);
    EXPECT_EQ(ListArenaInspect().currentBlock, current);

    // Nodes of several lists share a block, which stays until the last of them goes.
    ListRemove(big);
    ListAnchor* other = ListCreate();
    void* mine = ListAppend(list, 8);
    // An anchor takes a node as well: the two are the anchor of other and the new record. The
    // anchor of list lies in an earlier block and is not counted.
    EXPECT_EQ(ListArenaInspect().liveCount, 2);
    ListDestroy(&other);
    EXPECT_EQ(ListArenaInspect().liveCount, 1);
    ListClear(list);
    EXPECT_EQ(ListArenaInspect().currentBlock, nullptr);
    (void)mine;
}

// A refused payload must return null, set the status to 0 and leave both the records and the arena
// untouched.
TEST_F(ListTest, OversizedPayloadsAreRefused) {
    ListAnchor* list = Make({1});
    const ListArenaInfo before = ListArenaInspect();
    std::vector<char> big(kListMaxPayload + 1, 'x');
    EXPECT_EQ(ListAppend(list, kListMaxPayload + 1), nullptr);
    EXPECT_EQ(ListAppendCopy(list, big.data(), static_cast<uint32_t>(big.size())), nullptr);
    // Adding a header to UINT32_MAX would wrap around in 32 bits and look small, so this size
    // tests the limit check in its hardest case.
    EXPECT_EQ(ListInsertAfter(list, ListFirst(list), UINT32_MAX), nullptr);
    EXPECT_EQ(ListStatus(list), 0);
    EXPECT_EQ(Values(list), std::vector<int>{1});
    EXPECT_EQ(ListArenaInspect().blocksInUse, before.blocksInUse);
    EXPECT_EQ(ListArenaInspect().fill, before.fill);
}

// Dumps a sound ring and then one with a bad link, reading the text from stderr. The searches look
// for fragments, so the rest of the layout may change freely.
TEST_F(ListTest, DumpShowsTheRingAndBrokenLinks) {
    ListAnchor* list = Make({1, 2});
    ::testing::internal::CaptureStderr();
    ListDump("rows", list);
    std::string out = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // dump begins with its title.
    EXPECT_EQ(out.rfind("rows\n", 0), 0u) << out;
    EXPECT_NE(out.find(" 0 Anchor"), std::string::npos) << out;
    EXPECT_NE(out.find(" 4 Data"), std::string::npos) << out;
    EXPECT_EQ(out.find("error!!"), std::string::npos) << out;
    EXPECT_NE(out.find("End of list dump\n"), std::string::npos) << out;

    // Break the second node's back link for the dump, then mend it.
    auto* second = reinterpret_cast<ListNode*>(static_cast<char*>(At(list, 1)) - kListNodeHeaderSize);
    ListAnchor* saved = second->prev;
    // One wrong link breaks both checks: the first node's next no longer points back to it, and
    // the second node's prev, now itself, has the anchor as its next.
    second->prev = second;
    ::testing::internal::CaptureStderr();
    ListDump("broken", list);
    out = ::testing::internal::GetCapturedStderr();
    // Mended before the expectations, because TearDown destroys the list and needs a whole ring.
    second->prev = saved;
    EXPECT_NE(out.find("Next Prev error!!"), std::string::npos) << out;
    EXPECT_NE(out.find("Prev Next error!!"), std::string::npos) << out;
}

// Each record's bytes, read to its size.
std::vector<std::string> Records(const ListAnchor* list) {
    std::vector<std::string> out;
    for (void* p = ListFirst(list); p != nullptr; p = ListNext(p)) {
        // A zero-size record is not read through ListItemAs, since even a char is longer than it
        // and a checked build aborts on such a read.
        out.emplace_back(ListItemSize(p) > 0 ? ListItemAs<char>(p) : "", ListItemSize(p));
    }
    return out;
}

// Takes records of 1 to 17 bytes through a reused block, a padded copy, a splice and a removal,
// comparing the full bytes after each step that changes them.
TEST_F(ListTest, OddSizedRecordsStayWholeThroughBlockReuseCopiesAndSplices) {
    ListAnchor* list = Make({});
    StartFreshBlock(list);
    ListAppend(list, 8);
    // Remembered only as an address to compare with; the block is released by the next line.
    const ListArenaBlock* block = ListArenaInspect().currentBlock;
    ListClear(list);
    ASSERT_EQ(ListArenaInspect().currentBlock, nullptr);

    std::vector<std::string> want;
    for (uint32_t n = 1; n <= 17; ++n) {
        // Each record has its own length and letter, "b", "cc" and so on up to 17 times "r", so a
        // mixed-up or overrun record shows at once.
        want.emplace_back(n, static_cast<char>('a' + n));
        ListAppendCopy(list, want.back().data(), n);
    }
    EXPECT_EQ(ListArenaInspect().currentBlock, block);  // the released block came back from the spare pool
    EXPECT_EQ(Records(list), want);

    ListAnchor* copies = Make({});
    ListAppendAll(copies, list, 17);
    std::vector<std::string> padded;
    for (const std::string& r : want) {
        padded.push_back(r + std::string(17 - r.size(), '\0'));
    }
    EXPECT_EQ(Records(copies), padded);

    ListSpliceAfter(list, copies, ListFirst(list));
    // The expected order is the first original, the 17 padded copies, then the other 16 originals.
    std::vector<std::string> joined{want.front()};
    joined.insert(joined.end(), padded.begin(), padded.end());
    joined.insert(joined.end(), want.begin() + 1, want.end());
    EXPECT_EQ(Records(list), joined);
    // The second record is the first padded copy, so that is the one dropped from the expected
    // list as well.
    ListRemove(ListNext(ListFirst(list)));
    joined.erase(joined.begin() + 1);
    EXPECT_EQ(Records(list), joined);
}

// Starts with a Row but is 32 bytes longer, so reading a Row record through it would run past the
// record's end.
struct LongRow {
    Row row;
    char note[32];
};

using ListDeathTest = ListTest;

#ifdef BROVAN_LIST_CHECKED
// Each death check runs its statement in a child process, so the list here stays usable for the
// next one. GoogleTest runs suites whose names end in DeathTest ahead of the others.
TEST_F(ListDeathTest, ReadingARecordThroughALongerTypeAborts) {
    ListAnchor* list = Make({});
    const Row row{1, "a", 1.5};
    ListAppendCopy(list, &row, sizeof row);
    ListAppendCopy(list, &row, sizeof row);
    // The record's own type and a shorter one (a common header) are fine, and so is an empty list.
    Row* first = ListFirstAs<Row>(list);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<void*>(ListFirstAs<int32_t>(list)), first);
    // With no record there is no size to compare, so the result is null and not an abort.
    EXPECT_EQ(ListFirstAs<LongRow>(Make({})), nullptr);

    // The pattern allows text before LongRow, since the type's name may carry its namespace.
    const std::string message = "list record of " + std::to_string(sizeof(Row)) +
                                " bytes read as .*LongRow of " + std::to_string(sizeof(LongRow)) + " bytes";
    EXPECT_DEATH(ListFirstAs<LongRow>(list), message);
    EXPECT_DEATH(ListLastAs<LongRow>(list), message);
    EXPECT_DEATH(ListItemAs<LongRow>(static_cast<const void*>(first)), message);
}
#endif

#ifdef BROVAN_LIST_ASAN
// The volatile read keeps the compiler from dropping a load whose result nobody uses.
char ReadByte(const void* at) {
    return *static_cast<const volatile char*>(at);
}

// Each case builds a list and returns the address of a byte outside live payload: in padding, in
// the unused tail, or in a released block.
TEST_F(ListDeathTest, ReadsOutsideTheCutNodesAreReported) {
    struct Case {
        const char* name;
        const char* (*place)(ListAnchor* list);  // builds the list, returns the byte to read
    };
    const Case cases[] = {
        {"padding behind a record",
         [](ListAnchor* list) {
             // The record is 5 bytes, so offset 5 is the first byte behind it; the second append
             // places another node after the padding.
             auto* p = static_cast<const char*>(ListAppend(list, 5));
             ListAppend(list, 8);
             return p + 5;
         }},
        {"free tail of the block",
         [](ListAnchor* list) {
             StartFreshBlock(list);
             return static_cast<const char*>(ListAppend(list, 8)) + 8;
         }},
        {"released block",
         [](ListAnchor* list) {
             StartFreshBlock(list);
             auto* p = static_cast<const char*>(ListAppend(list, 8));
             // This was the block's only node, so removing it releases the block while p still
             // points into it.
             ListRemove(const_cast<char*>(p));
             return p;
         }},
        {"padding in a reused block",
         [](ListAnchor* list) {
             StartFreshBlock(list);
             StartFreshBlock(list);
             return static_cast<const char*>(ListAppend(list, 3)) + 3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs outside the death check, so an error while building the list cannot pass for the
        // expected report.
        const char* at = c.place(Make({}));
        // A padding byte whose granule is followed by the next node's header is reported as an
        // unknown crash, since AddressSanitizer then finds no poisoned granule to name.
        EXPECT_DEATH(ReadByte(at), "AddressSanitizer: (use-after-poison|unknown-crash) on address");
    }
}
#endif

}  // namespace
