/*
 * Compares two message folders by the superhashes of their buckets and then carries messages,
 * deletions and statuses between them. Diff and RefineDiff share one descent, which sends
 * SuperHash and HashBucket to both folders and hands each differing bucket to a leaf function that
 * merges the two listings. Diff finds the messages held on one side; RefineDiff takes those lists
 * to mask them out and finds common messages whose headers differ; Sync acts on the entries the
 * caller has flagged in between. Each folder caches its digests and sort orders by message index,
 * while the selectors, the class pointer and the tomb are shared by the whole program.
 */
#include "syncstore/mfldr.h"

#include <algorithm>
#include <cassert>

#include "general/md5.h"

// Each selector holds -1 until mfldr_InitializeClass has run, so that call has to come before any
// send to a folder.
SpoorSelector m_mfldr_DiffStati = -1, m_mfldr_SuperHash = -1, m_mfldr_HashBucket = -1,
              m_mfldr_HashBucketMembers = -1, m_mfldr_DeleteMsg = -1, m_mfldr_Import = -1,
              m_mfldr_Update = -1, m_mfldr_Diff = -1, m_mfldr_RefineDiff = -1, m_mfldr_Sync = -1,
              m_mfldr_BuryGhosts = -1;

namespace {

spClassObj* mfldr_class = nullptr;

// A function-local static is built on the first call, so the tomb can be installed or asked even
// while other globals are still being constructed.
mfldr_tomb& tomb() {
    static mfldr_tomb t;
    return t;
}

// Calling an empty std::function throws, hence the test before the call; with no tomb installed
// the answer is false.
bool is_ghost(const msg_digest& d) { return tomb().is_ghost && tomb().is_ghost(d); }

// Puts digest bit i at bit 63-i of the code, so that a bucket number at any depth is simply the
// code's top bits. A first byte of 0x06 has bits 0,1,1,0,0,0,0,0 from the least significant up,
// which makes the code's top byte 0x60. Only the first 8 bytes of the digest take part, so
// different digests can share a code.
std::uint64_t code_of(const msg_digest& d) {
    std::uint64_t code = 0;
    for (int i = 0; i < 64; ++i) {
        unsigned bit = (d[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1u;
        code = (code << 1) | bit;
    }
    return code;
}

// The cast is unchecked: the receiver must really be an mfldr_obj or derive from it.
mfldr_obj* as_folder(spoor_obj* o) { return static_cast<mfldr_obj*>(o); }

msg_digest key_of(mmsg_obj* m) {
    msg_digest d;
    spSend(m, m_mmsg_KeyHash, &d);
    return d;
}

msg_digest header_of(mmsg_obj* m) {
    msg_digest d;
    spSend(m, m_mmsg_HeaderHash, &d);
    return d;
}

// The messages in ascending order of `digests`, each with its bucket code.
std::vector<mfldr_obj::WalkEntry> walk_of(const mfldr_obj* f, const std::vector<msg_digest>& digests) {
    // The code is taken from the key digest even when the digests passed in are header digests, so
    // a message falls in the same bucket under both orders. The codes must already cover every
    // entry of the digests.
    std::vector<mfldr_obj::WalkEntry> walk(digests.size());
    for (std::size_t i = 0; i < walk.size(); ++i)
        walk[i] = {f->codes[i], digests[i], static_cast<std::int32_t>(i)};
    std::stable_sort(walk.begin(), walk.end(),
                     [](const mfldr_obj::WalkEntry& a, const mfldr_obj::WalkEntry& b) { return a.digest < b.digest; });
    return walk;
}

// Brings the bucket codes, the key digests and their orders up to the
// folder's messages; each message's key digest is asked for once.
void index_codes(mfldr_obj* f) {
    const std::size_t n = f->messages.size();
    // Freshness is judged by sizes alone. Appending is noticed here, but code that removes,
    // replaces or reorders messages must clear codes, or the old digests stay attached to the
    // wrong indexes.
    if (f->codes.size() == n && f->keys.size() == n && f->by_key.size() == n) return;
    if (f->keys.size() != f->codes.size()) {
        f->codes.clear();
        f->keys.clear();
    }
    // Starts at the first message without a code: with 5 messages indexed and 2 appended, only
    // indexes 5 and 6 are asked for their key.
    for (std::size_t i = f->codes.size(); i < n; ++i) {
        f->keys.push_back(key_of(f->messages[i]));
        f->codes.push_back(code_of(f->keys.back()));
    }
    // Orders made for the shorter list no longer fit. The key order is rebuilt at once, while the
    // code order and the headers are only emptied and come back when next needed.
    f->by_code.clear();
    f->by_key = walk_of(f, f->keys);
    f->headers.clear();
    f->by_header.clear();
}

// The header digests and their order, made once after the keys.
void index_headers(mfldr_obj* f) {
    // Must run first: it empties the headers when the messages have grown, and walk_of reads the
    // codes it makes.
    index_codes(f);
    const std::size_t n = f->messages.size();
    if (f->headers.size() == n && f->by_header.size() == n) return;
    f->headers.clear();
    for (std::size_t i = 0; i < n; ++i) f->headers.push_back(header_of(f->messages[i]));
    f->by_header = walk_of(f, f->headers);
}

// Depth 0 is answered apart because shifting a 64-bit value by 64 is undefined. A code with top
// byte 0x60 (binary 0110 0000) gives bucket 3 at depth 3 and bucket 6 at depth 4.
std::uint32_t bucket_of_code(std::uint64_t code, int depth) {
    return depth == 0 ? 0u : static_cast<std::uint32_t>(code >> (64 - depth));
}

// The message indexes of one bucket, in folder order.
std::vector<std::int32_t> bucket_members(mfldr_obj* f, int depth, std::uint32_t bucket) {
    index_codes(f);
    // The order by bucket code, made on the first listing: two folders that
    // agree never need it.
    if (f->by_code.size() != f->codes.size()) {
        f->by_code.resize(f->codes.size());
        for (std::size_t i = 0; i < f->by_code.size(); ++i) f->by_code[i] = static_cast<std::int32_t>(i);
        std::stable_sort(f->by_code.begin(), f->by_code.end(), [f](std::int32_t a, std::int32_t b) {
            return f->codes[static_cast<std::size_t>(a)] < f->codes[static_cast<std::size_t>(b)];
        });
    }
    // Ascending codes also ascend in their leading bits, so the bucket is one contiguous run and
    // two binary searches find its ends. A bucket without messages gives an empty run.
    auto first = std::partition_point(f->by_code.begin(), f->by_code.end(), [&](std::int32_t i) {
        return bucket_of_code(f->codes[static_cast<std::size_t>(i)], depth) < bucket;
    });
    auto last = std::partition_point(first, f->by_code.end(), [&](std::int32_t i) {
        return bucket_of_code(f->codes[static_cast<std::size_t>(i)], depth) == bucket;
    });
    std::vector<std::int32_t> out(first, last);
    // The run is in code order; sorting the indexes restores folder order.
    std::sort(out.begin(), out.end());
    return out;
}

// The entries' indexes are positions in the receiver, so the list of messages only in the other
// folder has to be sent to that other folder.
std::any diff_stati(spoor_obj* self, sp_cursor& args) {
    auto* f = as_folder(self);
    auto* list = args.next<std::vector<SyncDiffEntry>*>();
    for (auto& e : *list)
        e.status = spSend_ul(f->messages[static_cast<std::size_t>(e.msg)], m_mmsg_Status);
    return {};
}

// Where each bucket's superhash goes among the results: by the bucket's
// number without a set, else by its place in the set (-1: not asked for).
class BucketPlaces {
public:
    // Up to depth 20 a direct table is affordable, at most 2^20 entries of 4 bytes; deeper levels
    // search the set itself. For the set {2, 5} at depth 3 the table has 8 entries, with 0 at
    // index 2, 1 at index 5 and -1 elsewhere. The set is only pointed to and must outlive this
    // object.
    BucketPlaces(const BucketSet* buckets, int depth) : buckets_(buckets) {
        if (buckets_ != nullptr && depth <= 20) {
            table_.assign(std::size_t{1} << depth, -1);
            for (std::size_t k = 0; k < buckets_->size(); ++k)
                if ((*buckets_)[k] < table_.size()) table_[(*buckets_)[k]] = static_cast<std::int32_t>(k);
        }
    }
    [[nodiscard]] std::int64_t place(std::uint32_t b) const {
        if (buckets_ == nullptr) return b;
        if (!table_.empty()) return table_[b];
        // The binary search relies on the set being ascending.
        auto it = std::lower_bound(buckets_->begin(), buckets_->end(), b);
        if (it == buckets_->end() || *it != b) return -1;
        return it - buckets_->begin();
    }

private:
    const BucketSet* buckets_;
    std::vector<std::int32_t> table_;
};

// Feeds one digest's raw bytes through the line-end normalising writer; one
// without a CR or LF byte (most) goes to MD5 as it is.
void feed_digest(digest_writer& w, const msg_digest& d) {
    // After a digest ending in CR the writer carries state into the next byte, so the next digest
    // must go through it even if it has no line-end byte of its own. The shortcut must give the
    // same hash as writing everything through dpDigest_Write, as mfldr_SuperHashOf does.
    bool plain = !w.last_cr;
    for (unsigned char c : d) plain = plain && c != '\r' && c != '\n';
    if (plain)
        MD5Update(w.context, d.data(), d.size());
    else
        dpDigest_Write(w, std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

// Computes all requested buckets in a single pass over the sorted order, with one open MD5 writer
// per bucket, and appends the results in the order of the set.
std::any super_hash(spoor_obj* self, sp_cursor& args) {
    auto* f = as_folder(self);
    int depth = args.next<int>();
    const auto* buckets = args.next<const BucketSet*>();
    auto* out = args.next<std::vector<msg_digest>*>();
    bool key_only = args.next<bool>();
    const auto* only = args.next<const MessageSet*>();
    if (key_only)
        index_codes(f);
    else
        index_headers(f);
    const std::vector<mfldr_obj::WalkEntry>& walk = key_only ? f->by_key : f->by_header;
    const std::size_t count = buckets != nullptr ? buckets->size() : std::size_t{1} << depth;
    // One digest per bucket, fed in ascending order of the digests as the
    // walk of the sorted order meets them; a digest equal to its bucket's
    // last one is a duplicate.
    std::vector<msg_digest> results(count);
    std::vector<digest_writer> writers(count);
    std::vector<const msg_digest*> last(count, nullptr);
    // Each writer is given the address of its result, so the results vector must not be resized
    // before the writers are finished.
    for (std::size_t k = 0; k < count; ++k) dpDigest_Init(writers[k], results[k].data());
    const BucketPlaces places(buckets, depth);
    for (const mfldr_obj::WalkEntry& e : walk) {
        const auto ui = static_cast<std::size_t>(e.msg);
        // An index beyond the end of the set counts as not being in it.
        if (only != nullptr && (ui >= only->size() || !(*only)[ui])) continue;
        const std::int64_t pos = places.place(bucket_of_code(e.code, depth));
        if (pos < 0) continue;
        const auto k = static_cast<std::size_t>(pos);
        // The last digest is kept per bucket because equal header digests can belong to messages
        // with different keys, and so to different buckets, which may alternate in the walk.
        if (last[k] != nullptr && *last[k] == e.digest) continue;
        last[k] = &e.digest;
        feed_digest(writers[k], e.digest);
    }
    // A bucket that received nothing still gets a result, the digest of no input, which descend
    // recognises as empty_superhash.
    for (std::size_t k = 0; k < count; ++k) {
        dpDigest_Final(writers[k]);
        out->push_back(results[k]);
    }
    return {};
}

std::any hash_bucket(spoor_obj* self, sp_cursor& args) {
    auto* f = as_folder(self);
    int depth = args.next<int>();
    auto bucket = args.next<std::uint32_t>();
    bool key_only = args.next<bool>();
    auto* out = args.next<std::vector<BucketEntry>*>();
    // The headers must be filled before the loop copies them; the keys are brought up to date by
    // bucket_members itself.
    if (!key_only) index_headers(f);
    for (std::int32_t i : bucket_members(f, depth, bucket)) {
        BucketEntry e;
        e.msg = i;
        e.key = f->keys[static_cast<std::size_t>(i)];
        if (!key_only) e.header = f->headers[static_cast<std::size_t>(i)];
        out->push_back(e);
    }
    return {};
}

std::any hash_bucket_members(spoor_obj* self, sp_cursor& args) {
    auto* f = as_folder(self);
    int depth = args.next<int>();
    auto bucket = args.next<std::uint32_t>();
    auto* out = args.next<std::vector<std::int32_t>*>();
    auto members = bucket_members(f, depth, bucket);
    out->insert(out->end(), members.begin(), members.end());
    return {};
}

using leaf_fn = std::function<void(std::vector<BucketEntry>&, std::vector<BucketEntry>&)>;

// Marks a bucket with nothing in it. When a message set is in force, it also marks a bucket whose
// messages are all outside the set.
const msg_digest empty_superhash = mfldr_SuperHashOf({});

// Walks both folders' bucket trees level by level, keeping only buckets whose superhashes differ,
// and calls the leaf with both sides' listings sorted by key. The message sets restrict the
// superhashes but not the listings, so a leaf that depends on them has to test membership again.
void descend(mfldr_obj* f1, mfldr_obj* f2, bool key_only, const MessageSet* s1,
             const MessageSet* s2, const leaf_fn& leaf) {
    // The larger folder sets the depth, so both sides are split alike and their bucket numbers can
    // be compared.
    const int max_depth = mfldr_MaxDepth(std::max(f1->messages.size(), f2->messages.size()));
    // At depth 0 the one bucket 0 holds the whole folder.
    BucketSet set = {0};
    for (int depth = 0; !set.empty() && depth <= max_depth; ++depth) {
        std::vector<msg_digest> h1, h2;
        spSend(f1, m_mfldr_SuperHash, depth, static_cast<const BucketSet*>(&set), &h1, key_only, s1);
        spSend(f2, m_mfldr_SuperHash, depth, static_cast<const BucketSet*>(&set), &h2, key_only, s2);
        assert(h1.size() == set.size() && h2.size() == set.size());
        BucketSet next;
        for (std::size_t k = 0; k < set.size(); ++k) {
            if (h1[k] == h2[k]) continue;
            const std::uint32_t b = set[k];
            // With one side empty, splitting further could not pair anything up, so the bucket is
            // listed at once.
            if (depth == max_depth || h1[k] == empty_superhash || h2[k] == empty_superhash) {
                std::vector<BucketEntry> l1, l2;
                spSend(f1, m_mfldr_HashBucket, depth, b, key_only, &l1);
                spSend(f2, m_mfldr_HashBucket, depth, b, key_only, &l2);
                auto by_key = [](const BucketEntry& a, const BucketEntry& c) { return a.key < c.key; };
                // HashBucket answers in folder order, but the leaves merge the two lists and need
                // both ascending by key.
                std::stable_sort(l1.begin(), l1.end(), by_key);
                std::stable_sort(l2.begin(), l2.end(), by_key);
                leaf(l1, l2);
            } else {
                // One more bit splits bucket b into 2b and 2b+1. Going through the set in order
                // keeps the next one ascending and distinct: {1, 3} becomes {2, 3, 6, 7}.
                next.push_back(2 * b);
                next.push_back(2 * b + 1);
            }
        }
        set = std::move(next);
    }
}

std::any diff(spoor_obj* self, sp_cursor& args) {
    auto* f1 = as_folder(self);
    auto* f2 = args.next<mfldr_obj*>();
    auto* only1 = args.next<std::vector<SyncDiffEntry>*>();
    auto* only2 = args.next<std::vector<SyncDiffEntry>*>();
    // The act flag starts clear and the status at 0; the caller selects entries and sends
    // DiffStati before Sync if it wants them filled.
    auto add = [](std::vector<SyncDiffEntry>* list, const BucketEntry& e) {
        if (list != nullptr) list->push_back({e.msg, is_ghost(e.key), false, 0});
    };
    descend(f1, f2, true, nullptr, nullptr,
            [&](std::vector<BucketEntry>& l1, std::vector<BucketEntry>& l2) {
                std::size_t i = 0, j = 0;
                while (i < l1.size() || j < l2.size()) {
                    // A side that is used up is tested before its element is read, so the rest of
                    // the longer list drains into its own result.
                    if (j == l2.size() || (i < l1.size() && l1[i].key < l2[j].key)) {
                        add(only1, l1[i++]);
                    } else if (i == l1.size() || l2[j].key < l1[i].key) {
                        add(only2, l2[j++]);
                    } else {
                        // Equal keys cancel one for one: A, A, B against A leaves the second A and
                        // B as present only in the first folder.
                        ++i;
                        ++j;
                    }
                }
            });
    return {};
}

// Starts with every message and takes out those listed as being on this side only, leaving the
// ones both folders hold. A null list takes out nothing, and indexes outside the folder are
// ignored.
MessageSet present(const mfldr_obj* f, const std::vector<SyncDiffEntry>* only) {
    MessageSet s(f->messages.size(), true);
    if (only != nullptr)
        for (const auto& e : *only)
            if (e.msg >= 0 && static_cast<std::size_t>(e.msg) < s.size())
                s[static_cast<std::size_t>(e.msg)] = false;
    return s;
}

std::any refine_diff(spoor_obj* self, sp_cursor& args) {
    auto* f1 = as_folder(self);
    auto* f2 = args.next<mfldr_obj*>();
    const auto* only1 = args.next<const std::vector<SyncDiffEntry>*>();
    const auto* only2 = args.next<const std::vector<SyncDiffEntry>*>();
    auto* changed = args.next<std::vector<SyncChangeEntry>*>();
    // With either folder empty there is no common message to compare.
    if (f1->messages.empty() || f2->messages.empty()) return {};
    const MessageSet s1 = present(f1, only1), s2 = present(f2, only2);
    // Header digests now decide whether buckets differ, but the buckets still follow the key, so
    // both copies of a message meet in the same one. Masking the one-sided messages keeps them
    // from making superhashes differ and forcing needless splits.
    descend(f1, f2, false, &s1, &s2,
            [&](std::vector<BucketEntry>& l1, std::vector<BucketEntry>& l2) {
                std::size_t i = 0, j = 0;
                // Unlike in diff, the merge stops when either list ends, since a message without a
                // partner is of no interest here.
                while (i < l1.size() && j < l2.size()) {
                    if (l1[i].key < l2[j].key) {
                        ++i;
                    } else if (l2[j].key < l1[i].key) {
                        ++j;
                    } else {
                        // The listing also contains masked messages, so both set tests are needed
                        // besides the header comparison.
                        if (l1[i].header != l2[j].header && s1[static_cast<std::size_t>(l1[i].msg)] &&
                            s2[static_cast<std::size_t>(l2[j].msg)])
                            changed->push_back({l1[i].msg, l2[j].msg, false, false});
                        ++i;
                        ++j;
                    }
                }
            });
    return {};
}

std::any sync(spoor_obj* self, sp_cursor& args) {
    auto* f1 = as_folder(self);
    auto* f2 = args.next<mfldr_obj*>();
    const auto* only1 = args.next<const std::vector<SyncDiffEntry>*>();
    const auto* only2 = args.next<const std::vector<SyncDiffEntry>*>();
    const auto* changed = args.next<const std::vector<SyncChangeEntry>*>();
    const auto* progress = args.next<const SyncProgress*>();
    // The total counts unselected entries too, because tick runs before an entry's flags are
    // looked at.
    int total = 0, done = 0;
    for (const auto* l : {only1, only2})
        if (l != nullptr) total += static_cast<int>(l->size());
    if (changed != nullptr) total += static_cast<int>(changed->size());
    // Reports before counting: with 3 entries the callback sees 0, 1 and 2 of 3, and there is no
    // closing call with 3 of 3.
    auto tick = [&] {
        if (progress != nullptr && *progress) (*progress)(done, total);
        ++done;
    };
    // A ghost is deleted from the folder that still has it; another message is imported into the
    // folder that lacks it. The entries are positions recorded by Diff, so DeleteMsg and Import
    // must leave the positions still to be used valid until Sync has finished.
    auto apply = [&](mfldr_obj* own, mfldr_obj* other, const std::vector<SyncDiffEntry>* list) {
        if (list == nullptr) return;
        for (const auto& e : *list) {
            tick();
            if (!e.act) continue;
            if (e.ghost)
                spSend(own, m_mfldr_DeleteMsg, e.msg);
            else
                (void)spSend_p(other, m_mfldr_Import, own->messages[static_cast<std::size_t>(e.msg)],
                               std::int32_t{-1});
        }
    };
    apply(f1, f2, only1);
    apply(f2, f1, only2);
    if (changed != nullptr) {
        for (const auto& c : *changed) {
            tick();
            mmsg_obj* m1 = f1->messages[static_cast<std::size_t>(c.msg1)];
            mmsg_obj* m2 = f2->messages[static_cast<std::size_t>(c.msg2)];
            if (c.to1)
                spSend(m1, m_mmsg_SetStatus, std::uint32_t{0xFFFFFFFF}, spSend_ul(m2, m_mmsg_Status));
            else if (c.to2)
                spSend(m2, m_mmsg_SetStatus, std::uint32_t{0xFFFFFFFF}, spSend_ul(m1, m_mmsg_Status));
        }
    }
    return {};
}

std::any bury_ghosts(spoor_obj* self, sp_cursor&) {
    auto* f = as_folder(self);
    // Read once, so all messages buried in this pass carry the same time.
    const std::time_t now = std::time(nullptr);
    for (mmsg_obj* m : f->messages)
        if ((spSend_ul(m, m_mmsg_Status) & mmsg_Deleted) != 0 && tomb().bury) tomb().bury(key_of(m), now);
    // Sealed once after the whole pass, even if no message was buried.
    if (tomb().seal) tomb().seal();
    return {};
}

spoor_obj* make_mfldr() { return new mfldr_obj; }

void mfldr_init(spoor_obj* o) {
    auto* f = as_folder(o);
    f->messages.clear();
    f->codes.clear();
    f->by_code.clear();
    f->keys.clear();
    f->by_key.clear();
    f->headers.clear();
    f->by_header.clear();
}

void mfldr_final(spoor_obj* o) {
    auto* f = as_folder(o);
    // The folder owns its messages and gives them up here; clearing the list leaves no pointers to
    // them behind.
    for (mmsg_obj* m : f->messages) spoor_DestroyLater(m);
    f->messages.clear();
}

}  // namespace

// Replaces all three functions together; passing an empty mfldr_tomb returns to having no ghosts.
void mfldr_SetTomb(mfldr_tomb t) { tomb() = std::move(t); }

spClassObj* mfldr_InitializeClass() {
    // Later calls return the same class, so the selectors are assigned once and stay constant.
    if (mfldr_class != nullptr) return mfldr_class;
    spoor_Initialize();
    spClassObj* c = spoor_CreateClass("mfldr", "Abstract folders", nullptr, make_mfldr, mfldr_init,
                                      mfldr_final);
    m_mfldr_DiffStati = spoor_AddMethod(c, "DiffStati", "DiffStati", diff_stati);
    m_mfldr_SuperHash = spoor_AddMethod(c, "SuperHash", "Compute the superhash for a folder", super_hash);
    m_mfldr_HashBucket = spoor_AddMethod(c, "HashBucket", "HashBucket", hash_bucket);
    m_mfldr_HashBucketMembers =
        spoor_AddMethod(c, "HashBucketMembers", "HashBucketMembers", hash_bucket_members);
    // The three slots without a function are for concrete folder classes to fill. Sync sends
    // DeleteMsg and Import, so a folder used with it needs both.
    m_mfldr_DeleteMsg = spoor_AddMethod(c, "DeleteMsg", "DeleteMsg", nullptr);
    m_mfldr_Import = spoor_AddMethod(c, "Import", "Import", nullptr);
    m_mfldr_Update = spoor_AddMethod(c, "Update", "Update", nullptr);
    m_mfldr_Diff = spoor_AddMethod(c, "Diff", "Compare two folders", diff);
    m_mfldr_RefineDiff = spoor_AddMethod(c, "RefineDiff", "RefineDiff", refine_diff);
    m_mfldr_Sync = spoor_AddMethod(c, "Sync", "Sync", sync);
    m_mfldr_BuryGhosts = spoor_AddMethod(c, "BuryGhosts", "Bury ghost messages", bury_ghosts);
    mfldr_class = c;
    (void)mmsg_InitializeClass();
    return c;
}

std::uint32_t mfldr_Bucket(const msg_digest& d, int depth) {
    // The result has 32 bits, so a greater depth would lose the leading ones in the cast.
    assert(depth >= 0 && depth <= 32);
    return bucket_of_code(code_of(d), depth);
}

// Has to agree byte for byte with what super_hash yields for a bucket of the same digests, since
// descend compares the two. The list is taken by value, so sorting does not disturb the caller's.
msg_digest mfldr_SuperHashOf(std::vector<msg_digest> digests) {
    std::sort(digests.begin(), digests.end());
    digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
    msg_digest out{};
    digest_writer w;
    dpDigest_Init(w, out.data());
    for (const auto& d : digests)
        dpDigest_Write(w, std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
    dpDigest_Final(w);
    return out;
}

// Each level halves a bucket on average, so about 8 messages or fewer remain per bucket at the
// deepest one. A count of 100 goes 50, 25, 12, 6 and gives depth 4; 8 or fewer give 0, which lists
// the whole folder at once if it differs.
int mfldr_MaxDepth(std::size_t count) {
    int depth = 0;
    while (count > 8) {
        count /= 2;
        ++depth;
    }
    return depth;
}
