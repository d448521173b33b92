// A hash table in one array, for the import's large meshes: the sides and points of a model of
// a million faces, which a table of one allocation per entry takes most of an import's time to
// build and to free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Keys to 32-bit values below UINT32_MAX (the value marks an empty slot), by open addressing
// with linear probing in a table at most half full. Hash gives a key's bits, which are mixed
// here, so that keys made of neighbouring numbers spread over the table.
template <typename Key, typename Hash = std::hash<Key>, typename Equal = std::equal_to<Key>>
class FlatMap {
 public:
  explicit FlatMap(size_t expected = 0) {
    size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
  }

  size_t Size() const { return size_; }

  // The key's value, set to `value` where the key was not yet in the table, and whether it
  // was added. The pointer holds until the next addition.
  std::pair<uint32_t*, bool> TryEmplace(const Key& key, uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    size_t at = Home(key);
    while (slots_[at].Value != Empty) {
      if (Equal()(slots_[at].Stored, key)) return {&slots_[at].Value, false};
      at = (at + 1) & mask_;
    }
    slots_[at] = {key, value};
    ++size_;
    return {&slots_[at].Value, true};
  }

  // Asks for the key's slot ahead of its use, so that a loop over many keys waits for memory
  // once for several of them.
  void Prefetch(const Key& key) const { __builtin_prefetch(&slots_[Home(key)]); }

  const uint32_t* Find(const Key& key) const {
    for (size_t at = Home(key); slots_[at].Value != Empty; at = (at + 1) & mask_) {
      if (Equal()(slots_[at].Stored, key)) return &slots_[at].Value;
    }
    return nullptr;
  }

  // Whether the key was there. The entries after it in its run move back, so that no search
  // stops short at the emptied slot.
  bool Erase(const Key& key) {
    size_t at = Home(key);
    while (true) {
      if (slots_[at].Value == Empty) return false;
      if (Equal()(slots_[at].Stored, key)) break;
      at = (at + 1) & mask_;
    }
    for (size_t next = (at + 1) & mask_; slots_[next].Value != Empty; next = (next + 1) & mask_) {
      const size_t home = Home(slots_[next].Stored);
      // The entry at `next` stays where its home lies cyclically in (at, next].
      const bool stays = at <= next ? at < home && home <= next : at < home || home <= next;
      if (stays) continue;
      slots_[at] = slots_[next];
      at = next;
    }
    slots_[at].Value = Empty;
    --size_;
    return true;
  }

 private:
  static constexpr uint32_t Empty = UINT32_MAX;
  struct Slot {
    Key Stored{};
    uint32_t Value = Empty;
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;

  size_t Home(const Key& key) const {
    // The finishing steps of MurmurHash3.
    uint64_t h = static_cast<uint64_t>(Hash()(key));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<size_t>(h) & mask_;
  }

  void Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.Value == Empty) continue;
      size_t at = Home(slot.Stored);
      while (slots_[at].Value != Empty) at = (at + 1) & mask_;
      slots_[at] = slot;
    }
  }
};
