#pragma once
// The abstract folder of the synchronisation store and the comparison of
// two folders.
//
// Both folders summarise their messages by superhashes: the MD5 (through
// the line-end normalising digest sink, as both sides compute it) of the
// sorted distinct digests of the messages of a bucket, the bucket given by
// the leading bits of each key digest.  The descent splits only the buckets
// whose superhashes differ, so two folders that agree cost one superhash
// each, and lists the messages of a differing bucket only at the deepest
// level or where one side's bucket is empty.
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

#include "syncstore/mmsg.h"
#include "syncstore/spoor.h"

struct BucketEntry {
    std::int32_t msg = 0;
    msg_digest key{};
    msg_digest header{};  // filled only when the listing was not key-only
};

struct SyncDiffEntry {
    std::int32_t msg = 0;
    bool ghost = false;        // the key digest is in the tomb
    bool act = false;          // selected for Sync by the caller's filter
    std::uint32_t status = 0;  // filled by DiffStati
};

struct SyncChangeEntry {
    std::int32_t msg1 = 0;
    std::int32_t msg2 = 0;
    bool to1 = false;  // copy folder 2's status to folder 1
    bool to2 = false;  // copy folder 1's status to folder 2 (only when to1 is clear)
};

using BucketSet = std::vector<std::uint32_t>;   // ascending, distinct
using MessageSet = std::vector<bool>;           // membership by message index
using SyncProgress = std::function<void(int done, int total)>;

struct mfldr_obj : spoor_obj {
    std::vector<mmsg_obj*> messages;  // owned: disposed of with the folder
    // Each message's bucket code (the key digest's bits in bucket order) and,
    // from the first bucket listing on, the message indexes ordered by it, so
    // that a bucket at any depth is one run of that order.  Extended when
    // messages are appended.
    std::vector<std::uint64_t> codes;
    std::vector<std::int32_t> by_code;
    // The messages' key digests as KeyHash answered them, and the messages
    // in ascending order of those digests with their codes: a superhash walks
    // this order once, every bucket's digests arriving already sorted.  The
    // same for the header digests, made on their first use.  Made again when
    // codes is cleared.
    std::vector<msg_digest> keys;
    std::vector<msg_digest> headers;
    struct WalkEntry {
        std::uint64_t code;  // the bucket code of the key digest
        msg_digest digest;   // the key or the header digest
        std::int32_t msg;
    };
    std::vector<WalkEntry> by_key;
    std::vector<WalkEntry> by_header;
};

// The deleted-message memory the folder class consults.  Until a tomb is
// installed no key digest is a ghost and burying does nothing.
struct mfldr_tomb {
    std::function<bool(const msg_digest&)> is_ghost;
    std::function<void(const msg_digest&, std::time_t)> bury;
    std::function<void()> seal;
};
void mfldr_SetTomb(mfldr_tomb tomb);

// Selectors of the folder slots, set by mfldr_InitializeClass.  Arguments
// after the receiver:
//   DiffStati (std::vector<SyncDiffEntry>*)
//   SuperHash (int depth, const BucketSet* buckets or null for all 2^depth,
//              std::vector<msg_digest>* out, bool key_only,
//              const MessageSet* messages or null for all)
//   HashBucket (int depth, std::uint32_t bucket, bool key_only,
//               std::vector<BucketEntry>* out)          in folder order
//   HashBucketMembers (int depth, std::uint32_t bucket, std::vector<std::int32_t>* out, bool)
//   DeleteMsg (std::int32_t)  Import (mmsg_obj*, std::int32_t) -> void*  Update ()   abstract
//   Diff (mfldr_obj* other, std::vector<SyncDiffEntry>* only_this or null,
//         std::vector<SyncDiffEntry>* only_other or null)
//   RefineDiff (mfldr_obj* other, const std::vector<SyncDiffEntry>* only_this,
//               const std::vector<SyncDiffEntry>* only_other,
//               std::vector<SyncChangeEntry>* changed)
//   Sync (mfldr_obj* other, const std::vector<SyncDiffEntry>* only_this,
//         const std::vector<SyncDiffEntry>* only_other,
//         const std::vector<SyncChangeEntry>* changed, const SyncProgress* progress)
//         (any list or the progress may be null; Update is not sent)
//   BuryGhosts ()
extern SpoorSelector m_mfldr_DiffStati, m_mfldr_SuperHash, m_mfldr_HashBucket,
    m_mfldr_HashBucketMembers, m_mfldr_DeleteMsg, m_mfldr_Import, m_mfldr_Update, m_mfldr_Diff,
    m_mfldr_RefineDiff, m_mfldr_Sync, m_mfldr_BuryGhosts;

// Makes the class once (and the message class) and answers it.
spClassObj* mfldr_InitializeClass();

// The bucket of a digest at a depth: bits 0 to depth-1 of the digest, most
// significant first, bit i being bit (i mod 8), counted from the least
// significant, of byte (i div 8).  Depth at most 32.
[[nodiscard]] std::uint32_t mfldr_Bucket(const msg_digest& d, int depth);

// The superhash of a list of digests (sorted and made distinct first).
[[nodiscard]] msg_digest mfldr_SuperHashOf(std::vector<msg_digest> digests);

// The deepest level of the descent for folders of at most `count`
// messages: how often the count can be halved while above 8.
[[nodiscard]] int mfldr_MaxDepth(std::size_t count);
