/*
 * Checks the bucket arithmetic and the comparing, synchronising and burying of folders against
 * folders held in memory. A test fills folders with add_msg and sends Diff, whose two lists then
 * go on to RefineDiff and Sync along with the change list. Besides the results, several tests
 * check the cost, through the counters in mem_folder and key_asks. The classes are registered once
 * and shared by the tests, while the folders and the tomb hooks are cleared away after each one.
 */
#include "syncstore/mfldr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "general/dputil.h"
#include "general/except.h"
#include "general/md5.h"

namespace {

// A folder held in memory: messages are texts with a status word; Import
// appends a copy, DeleteMsg sets the deleted bit.  SuperHash and HashBucket
// count their calls and pass on to the folder class's own through a
// super-send.
struct mem_msg : mmsg_obj {
    std::string text;
    std::uint32_t status = 0;
};

// The counters belong to the instance, so the work done on each side of a comparison can be
// checked separately.
struct mem_folder : mfldr_obj {
    int superhashes = 0;
    int listings = 0;
};

spClassObj* msg_class = nullptr;
spClassObj* folder_class = nullptr;

std::any msg_stream(spoor_obj* self, sp_cursor& args) {
    auto* out = args.next<mmsg_stream*>();
    out->pipe = dputil_StrToDpipe(static_cast<mem_msg*>(self)->text);
    return {};
}
std::any msg_status(spoor_obj* self, sp_cursor&) { return static_cast<mem_msg*>(self)->status; }
// Counts over all messages of both folders and is not reset by the fixture, so a test that reads
// it sets it to 0 first.
int key_asks = 0;
std::any msg_keyhash(spoor_obj* self, sp_cursor& args);
std::any msg_set_status(spoor_obj* self, sp_cursor& args) {
    auto mask = args.next<std::uint32_t>();
    auto value = args.next<std::uint32_t>();
    auto* m = static_cast<mem_msg*>(self);
    m->status = (m->status & ~mask) | (value & mask);
    return {};
}

mem_msg* add_msg(mfldr_obj* f, std::string text, std::uint32_t status = 0) {
    auto* m = static_cast<mem_msg*>(spoor_NewInstance(msg_class));
    m->text = std::move(text);
    m->status = status;
    m->folder = f;
    // The number equals the index in the list, which is what lets tests compare entries with
    // positions.
    m->msgnum = static_cast<std::int32_t>(f->messages.size());
    f->messages.push_back(m);
    return m;
}

std::any folder_delete(spoor_obj* self, sp_cursor& args) {
    auto i = args.next<std::int32_t>();
    static_cast<mem_msg*>(static_cast<mfldr_obj*>(self)->messages[static_cast<std::size_t>(i)])->status |= mmsg_Deleted;
    return {};
}
std::any folder_import(spoor_obj* self, sp_cursor& args) {
    auto* from = static_cast<mem_msg*>(args.next<mmsg_obj*>());
    (void)args.next<std::int32_t>();
    return static_cast<void*>(add_msg(static_cast<mfldr_obj*>(self), from->text, from->status));
}
std::any folder_superhash(spoor_obj* self, sp_cursor& args) {
    ++static_cast<mem_folder*>(self)->superhashes;
    // The cursor hands out the arguments in order, so they are read into locals first: inside one
    // call's argument list the order of several next calls would be unspecified.
    int depth = args.next<int>();
    auto* set = args.next<const BucketSet*>();
    auto* out = args.next<std::vector<msg_digest>*>();
    bool key_only = args.next<bool>();
    auto* only = args.next<const MessageSet*>();
    // The send starts above folder_class; an ordinary send would come back to this override and
    // never end.
    spSuper(folder_class, self, m_mfldr_SuperHash, depth, set, out, key_only, only);
    return {};
}
std::any folder_hashbucket(spoor_obj* self, sp_cursor& args) {
    ++static_cast<mem_folder*>(self)->listings;
    int depth = args.next<int>();
    auto bucket = args.next<std::uint32_t>();
    bool key_only = args.next<bool>();
    auto* out = args.next<std::vector<BucketEntry>*>();
    spSuper(folder_class, self, m_mfldr_HashBucket, depth, bucket, key_only, out);
    return {};
}

std::any msg_keyhash(spoor_obj* self, sp_cursor& args) {
    ++key_asks;
    spSuper(msg_class, self, m_mmsg_KeyHash, args.next<msg_digest*>());
    return {};
}

spoor_obj* make_msg() { return new mem_msg; }
spoor_obj* make_folder() { return new mem_folder; }

struct Mfldr : ::testing::Test {
    static void SetUpTestSuite() {
        // The test framework can run this again in one process, for instance when tests are
        // repeated; the classes must not be created twice.
        if (folder_class != nullptr) return;
        spClassObj* base = mfldr_InitializeClass();
        msg_class = spoor_CreateClass("mem_msg", "", mmsg_Class(), make_msg, nullptr, nullptr);
        spoor_AddOverride(msg_class, m_mmsg_Stream, "", msg_stream);
        spoor_AddOverride(msg_class, m_mmsg_Status, "", msg_status);
        spoor_AddOverride(msg_class, m_mmsg_SetStatus, "", msg_set_status);
        spoor_AddOverride(msg_class, m_mmsg_KeyHash, "", msg_keyhash);
        folder_class = spoor_CreateClass("mem_folder", "", base, make_folder, nullptr, nullptr);
        spoor_AddOverride(folder_class, m_mfldr_DeleteMsg, "", folder_delete);
        spoor_AddOverride(folder_class, m_mfldr_Import, "", folder_import);
        spoor_AddOverride(folder_class, m_mfldr_SuperHash, "", folder_superhash);
        spoor_AddOverride(folder_class, m_mfldr_HashBucket, "", folder_hashbucket);
    }
    void TearDown() override {
        for (auto* f : made) spoor_DestroyLater(f);
        // The hooks may refer to locals of the test body that has just ended, so they must be gone
        // before another test sends anything.
        mfldr_SetTomb({});
    }
    mem_folder* folder() {
        made.push_back(static_cast<mem_folder*>(spoor_NewInstance(folder_class)));
        return made.back();
    }
    std::vector<mem_folder*> made;
};

// The status text lands among the headers, before the blank line that opens the body. Two texts
// with the same n and different status therefore differ in that header alone, which the tests
// expect to leave the key digest equal and to show up as a change in RefineDiff.
std::string text_n(int n, const std::string& status = "") {
    return "Subject: message " + std::to_string(n) + "\n" + status + "\nbody " + std::to_string(n) + "\n";
}

// Sorted, so that expectations do not depend on the order in which Diff lists its entries.
std::vector<std::int32_t> msgs_of(const std::vector<SyncDiffEntry>& l) {
    std::vector<std::int32_t> out;
    out.reserve(l.size());
    for (const auto& e : l) out.push_back(e.msg);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MfldrBuckets, BitsAreTakenLeastSignificantFirst) {
    msg_digest d{};
    d[0] = 0x01;  // bit 0 set
    d[1] = 0x80;  // bit 15 set
    struct row {
        int depth;
        std::uint32_t bucket;
    };
    // Each further bit is shifted in from the right. Bit 0 is set, so depth 1 gives 1, and bit 1
    // is clear, so depth 2 gives binary 10. At depth 16 bit 0 has moved up to 0x8000 and bit 15
    // adds 1.
    for (auto r : std::vector<row>{{0, 0}, {1, 1}, {2, 2}, {8, 0x80}, {16, 0x8001}})
        EXPECT_EQ(mfldr_Bucket(d, r.depth), r.bucket) << r.depth;
    // The depth grows by one at 9, 18 and 36 messages, so these rows keep the average bucket at
    // the greatest depth below 9: 17 messages over 2 buckets, 35 over 4.
    for (auto [count, depth] : std::vector<std::pair<int, int>>{{0, 0}, {8, 0}, {9, 1}, {17, 1}, {18, 2}, {35, 2}, {36, 3}})
        EXPECT_EQ(mfldr_MaxDepth(static_cast<std::size_t>(count)), depth) << count;
}

TEST(MfldrBuckets, SuperHashNormalisesLineEndBytes) {
    msg_digest a{}, b{};
    a[3] = 0x0D;
    b[5] = 0x0A;
    std::string plain(reinterpret_cast<const char*>(a.data()), 16);
    plain.append(reinterpret_cast<const char*>(b.data()), 16);
    MD5_CTX ctx;
    MD5Init(ctx);
    MD5Update(ctx, plain.data(), plain.size());
    msg_digest raw;
    MD5Final(raw.data(), ctx);
    EXPECT_NE(mfldr_SuperHashOf({b, a}), raw);
    // Neither order nor duplicates count: b given twice changes nothing.
    EXPECT_EQ(mfldr_SuperHashOf({b, a, b}), mfldr_SuperHashOf({a, b}));
    EXPECT_EQ(digest_to_text(mfldr_SuperHashOf({})), "d41d 8cd9 8f00 b204 e980 0998 ecf8 427e");
}

TEST_F(Mfldr, EqualFoldersInAnyOrderCostOneSuperhashEach) {
    auto* a = folder();
    auto* b = folder();
    for (int i = 0; i < 40; ++i) add_msg(a, text_n(i));
    // Added backwards, so message i of a is message 39 - i of b; every seventh also gets a status
    // header that a's copy lacks.
    for (int i = 39; i >= 0; --i) add_msg(b, text_n(i, i % 7 == 0 ? "Status: RO\n" : ""));
    std::vector<SyncDiffEntry> only1, only2;
    spSend(a, m_mfldr_Diff, static_cast<mfldr_obj*>(b), &only1, &only2);
    EXPECT_TRUE(only1.empty());
    EXPECT_TRUE(only2.empty());
    // 40 messages would allow a descent of several levels, but equal superhashes at the top end it
    // at once.
    EXPECT_EQ(a->superhashes, 1);
    EXPECT_EQ(b->superhashes, 1);

    std::vector<SyncChangeEntry> changed;
    spSend(a, m_mfldr_RefineDiff, static_cast<mfldr_obj*>(b),
           static_cast<const std::vector<SyncDiffEntry>*>(&only1),
           static_cast<const std::vector<SyncDiffEntry>*>(&only2), &changed);
    std::set<std::pair<int, int>> got;
    for (const auto& c : changed) got.insert({c.msg1, c.msg2});
    std::set<std::pair<int, int>> want;
    // Six pairs are expected, from (0, 39) and (7, 32) to (35, 4).
    for (int i = 0; i < 40; i += 7) want.insert({i, 39 - i});
    EXPECT_EQ(got, want);
}

// The descent asks each message for its key digest once, however deep it
// goes and however many buckets it lists: the bucket of a message is
// worked out once per folder, not per level or per leaf.
TEST_F(Mfldr, EachKeyDigestIsAskedForOnce) {
    auto* a = folder();
    auto* b = folder();
    for (int i = 0; i < 3000; ++i) add_msg(a, text_n(i));
    // Every twentieth number is moved far out of the range used in a, which makes 3000 / 20 = 150
    // messages on each side without a partner.
    for (int i = 0; i < 3000; ++i) add_msg(b, text_n(i % 20 == 0 ? i + 100000 : i));
    key_asks = 0;
    std::vector<SyncDiffEntry> only1, only2;
    spSend(a, m_mfldr_Diff, static_cast<mfldr_obj*>(b), &only1, &only2);
    EXPECT_EQ(only1.size(), 150u);
    EXPECT_EQ(only2.size(), 150u);
    // Shows that the descent really reached many buckets; without that the count of key digests
    // below would prove little.
    EXPECT_GT(a->listings, 100);
    std::vector<SyncChangeEntry> changed;
    spSend(a, m_mfldr_RefineDiff, static_cast<mfldr_obj*>(b),
           static_cast<const std::vector<SyncDiffEntry>*>(&only1),
           static_cast<const std::vector<SyncDiffEntry>*>(&only2), &changed);
    EXPECT_TRUE(changed.empty());
    // 3000 messages on each side, asked once each; the count spans both Diff and RefineDiff, so
    // the second send must not ask again.
    EXPECT_EQ(key_asks, 6000);
}

TEST_F(Mfldr, AnEmptySideIsListedAtOnce) {
    auto* a = folder();
    auto* b = folder();
    for (int i = 0; i < 20; ++i) add_msg(b, text_n(i));
    std::vector<SyncDiffEntry> only1, only2;
    spSend(a, m_mfldr_Diff, static_cast<mfldr_obj*>(b), &only1, &only2);
    EXPECT_TRUE(only1.empty());
    EXPECT_EQ(only2.size(), 20u);
    // By the table of depths above, 20 messages would allow a depth of 2. One superhash and one
    // listing show that b is listed whole from the top instead.
    EXPECT_EQ(b->superhashes, 1);
    EXPECT_EQ(b->listings, 1);
    std::vector<SyncChangeEntry> changed;
    spSend(a, m_mfldr_RefineDiff, static_cast<mfldr_obj*>(b),
           static_cast<const std::vector<SyncDiffEntry>*>(&only1),
           static_cast<const std::vector<SyncDiffEntry>*>(&only2), &changed);
    EXPECT_TRUE(changed.empty());
}

// Two large folders with a share of differing messages: Diff finds exactly
// the set difference of their key digests, computed here directly, for
// folder sizes on both sides of the descent's depth limits.
TEST_F(Mfldr, DiffIsTheDifferenceOfTheKeyDigests) {
    struct row {
        int common, only_a, only_b;
    };
    // The small rows sit at 9 messages, where the greatest depth goes from 0 to 1; the others have
    // differences on one side or both, up to folders of unequal size such as 2000 against 2300.
    const std::vector<row> rows = {{0, 9, 0}, {8, 1, 0}, {1000, 10, 10}, {2000, 0, 300},
                                   {300, 300, 0}, {5000, 50, 50}};
    // The fixed seed gives the same shuffles on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const auto& r : rows) {
        auto* a = folder();
        auto* b = folder();
        std::vector<std::string> ta, tb;
        // Runs on through the three loops, so no text is used for two purposes: in the row {8, 1,
        // 0} the common texts are 0 to 7 and a's own is 8.
        int n = 0;
        for (int i = 0; i < r.common; ++i, ++n) {
            ta.push_back(text_n(n));
            tb.push_back(text_n(n));
        }
        for (int i = 0; i < r.only_a; ++i) ta.push_back(text_n(n++));
        for (int i = 0; i < r.only_b; ++i) tb.push_back(text_n(n++));
        std::shuffle(ta.begin(), ta.end(), rng);
        std::shuffle(tb.begin(), tb.end(), rng);
        for (auto& t : ta) add_msg(a, t);
        for (auto& t : tb) add_msg(b, t);

        // A signed balance for each digest: a's messages add one and b's take one away. Shared
        // messages cancel to 0, and what is left is positive for a and negative for b.
        std::map<msg_digest, int> count;
        for (auto* m : a->messages) {
            msg_digest d;
            spSend(m, m_mmsg_KeyHash, &d);
            ++count[d];
        }
        for (auto* m : b->messages) {
            msg_digest d;
            spSend(m, m_mmsg_KeyHash, &d);
            --count[d];
        }
        std::size_t want_a = 0, want_b = 0;
        // A balance of 0 falls to want_b, where it adds nothing.
        for (auto& [d, c] : count) (c > 0 ? want_a : want_b) += static_cast<std::size_t>(std::abs(c));

        std::vector<SyncDiffEntry> only1, only2;
        spSend(a, m_mfldr_Diff, static_cast<mfldr_obj*>(b), &only1, &only2);
        EXPECT_EQ(only1.size(), want_a) << r.common;
        EXPECT_EQ(only2.size(), want_b) << r.common;
        // Equal sizes could still hide wrong messages, so each listed one is looked up. A digest
        // that was never counted would be entered as 0 here and fail the test.
        for (const auto& e : only1) {
            msg_digest d;
            spSend(a->messages[static_cast<std::size_t>(e.msg)], m_mmsg_KeyHash, &d);
            EXPECT_GT(count[d], 0);
        }
        for (const auto& e : only2) {
            msg_digest d;
            spSend(b->messages[static_cast<std::size_t>(e.msg)], m_mmsg_KeyHash, &d);
            EXPECT_LT(count[d], 0);
        }
    }
}

// One message more on one side of 2000: one superhash per depth on each
// side and one listing of the single differing leaf bucket, never a listing
// of every message.
TEST_F(Mfldr, OneDifferenceCostsOneSuperhashPerDepthAndOneListing) {
    auto* a = folder();
    auto* b = folder();
    for (int i = 0; i < 2000; ++i) {
        add_msg(a, text_n(i));
        add_msg(b, text_n(i));
    }
    add_msg(b, text_n(5000));
    std::vector<SyncDiffEntry> only1, only2;
    spSend(a, m_mfldr_Diff, static_cast<mfldr_obj*>(b), &only1, &only2);
    EXPECT_TRUE(only1.empty());
    // The extra message was added last, after indexes 0 to 1999.
    EXPECT_EQ(msgs_of(only2), std::vector<std::int32_t>{2000});
    // Depths run from 0 up to and including the greatest one, hence the added 1.
    const int depths = mfldr_MaxDepth(2001) + 1;
    EXPECT_LE(b->superhashes, depths);
    // Both sides are hashed at the same depths, so their counts must agree.
    EXPECT_EQ(a->superhashes, b->superhashes);
    EXPECT_EQ(a->listings, 1);
    EXPECT_EQ(b->listings, 1);
}

TEST_F(Mfldr, SyncCopiesDeletesGhostsAndCopiesStatus) {
    auto* a = folder();
    auto* b = folder();
    add_msg(a, text_n(1));
    add_msg(a, text_n(2));
    add_msg(a, text_n(3, "Status: R\n"), mmsg_Replied);
    // Same message as a's number 2 apart from its status, so it belongs in neither difference list
    // but in the changes.
    add_msg(b, text_n(3, "Status: U\n"), mmsg_Unread);
    add_msg(b, text_n(4));
    msg_digest ghost;
    spSend(a->messages[1], m_mmsg_KeyHash, &ghost);
    // The first hook answers whether a digest is in the tomb; here it knows only a's message 1,
    // which Diff must then mark as a ghost.
    mfldr_SetTomb({[ghost](const msg_digest& d) { return d == ghost; }, nullptr, nullptr});

    std::vector<SyncDiffEntry> only1, only2;
    spSend(a, m_mfldr_Diff, static_cast<mfldr_obj*>(b), &only1, &only2);
    ASSERT_EQ(msgs_of(only1), (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(msgs_of(only2), (std::vector<std::int32_t>{1}));
    for (auto& e : only1) {
        EXPECT_EQ(e.ghost, e.msg == 1);
        // Both entries are to be acted on, and the ghost mark decides how: a plain one is copied
        // to the other folder, a ghost is deleted from its own.
        e.act = true;
    }
    std::vector<SyncChangeEntry> changed;
    spSend(a, m_mfldr_RefineDiff, static_cast<mfldr_obj*>(b),
           static_cast<const std::vector<SyncDiffEntry>*>(&only1),
           static_cast<const std::vector<SyncDiffEntry>*>(&only2), &changed);
    ASSERT_EQ(changed.size(), 1u);
    changed[0].to1 = changed[0].to2 = true;  // both set: folder 1 is updated only
    // Sent to b, because the entries of only2 number b's messages; text 4 was added with status 0.
    spSend(b, m_mfldr_DiffStati, &only2);
    EXPECT_EQ(only2[0].status, 0u);

    std::vector<std::pair<int, int>> ticks;
    SyncProgress progress = [&](int done, int total) { ticks.push_back({done, total}); };
    spSend(a, m_mfldr_Sync, static_cast<mfldr_obj*>(b),
           static_cast<const std::vector<SyncDiffEntry>*>(&only1),
           static_cast<const std::vector<SyncDiffEntry>*>(&only2),
           static_cast<const std::vector<SyncChangeEntry>*>(&changed),
           static_cast<const SyncProgress*>(&progress));
    // The total is 2 entries of only1, 1 of only2 and 1 change. The entry of only2 has a tick as
    // well although its act is not set, and the last tick is 3 of 4, not 4 of 4.
    EXPECT_EQ(ticks, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
    // Message 1 was a ghost: deleted in a, not copied to b; message 0 was
    // copied; b's message 4 (act 0) stays where it was.
    EXPECT_EQ(static_cast<mem_msg*>(a->messages[1])->status, std::uint32_t{mmsg_Deleted});
    ASSERT_EQ(b->messages.size(), 3u);
    EXPECT_EQ(static_cast<mem_msg*>(b->messages[2])->text, text_n(1));
    EXPECT_EQ(a->messages.size(), 3u);
    // The status is replaced, not merged: the Replied bit it had before is gone.
    EXPECT_EQ(static_cast<mem_msg*>(a->messages[2])->status, std::uint32_t{mmsg_Unread});
    EXPECT_EQ(static_cast<mem_msg*>(b->messages[0])->status, std::uint32_t{mmsg_Unread});
}

TEST_F(Mfldr, BuryGhostsBuriesTheDeletedAndSeals) {
    auto* a = folder();
    add_msg(a, text_n(1), mmsg_Deleted);
    add_msg(a, text_n(2));
    // A second bit beside the deleted one shows that the bit is tested, not the whole status.
    add_msg(a, text_n(3), mmsg_Deleted | mmsg_Replied);
    std::vector<std::string> buried;
    int seals = 0;
    // No lookup hook is given, as burying must work without one.
    mfldr_SetTomb({nullptr, [&](const msg_digest& d, std::time_t) { buried.push_back(digest_to_text(d)); },
                   [&] { ++seals; }});
    spSend(a, m_mfldr_BuryGhosts);
    msg_digest k1, k3;
    spSend(a->messages[0], m_mmsg_KeyHash, &k1);
    spSend(a->messages[2], m_mmsg_KeyHash, &k3);
    // Burials come in folder order, and message 1, which is not deleted, is left out.
    EXPECT_EQ(buried, (std::vector<std::string>{digest_to_text(k1), digest_to_text(k3)}));
    // One seal closes the whole run, not one for each burial.
    EXPECT_EQ(seals, 1);
}

TEST_F(Mfldr, AbstractSlotOfAPlainFolderRaises) {
    // An instance of the base folder class itself, so none of the overrides above apply.
    spoor_obj* f = spoor_NewInstance(mfldr_InitializeClass());
    try {
        spSend(f, m_mfldr_DeleteMsg, std::int32_t{0});
        // Reached only when the send returns without raising.
        ADD_FAILURE();
    } catch (const except_error& e) {
        EXPECT_EQ(e.name(), "subclass responsibility");
        EXPECT_STREQ(e.value(), "mfldr:DeleteMsg");
    }
    // This folder did not come from folder(), so TearDown does not know it and the test gives it
    // up itself.
    spoor_DestroyLater(f);
}

}  // namespace
