#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/text.h"

// A map of text keys with the iteration order of the Windows edition's hash
// maps: 512 buckets walked from bucket 0, and within a bucket the most
// recently added key first. The order matters: the input file map converts
// files in this order, and the accepted extensions are listed in it.
namespace quillmark {

inline constexpr size_t kMapBuckets = 512;

// h starts at 0 and becomes c + h * 65599 for each UTF-16 code unit c.
inline size_t BucketOf(std::string_view key) { return Utf16Hash(key, 65599u) % kMapBuckets; }

template <typename Value>
class BucketMap {
 public:
  using Entry = std::pair<std::string, Value>;

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    Iterator() = default;
    Iterator(const BucketMap* map, size_t bucket, size_t remaining)
        : map_(map), bucket_(bucket), remaining_(remaining) {
      SkipEmpty();
    }
    const Entry& operator*() const { return map_->buckets_[bucket_][remaining_ - 1]; }
    const Entry* operator->() const { return &**this; }
    Iterator& operator++() {
      --remaining_;
      SkipEmpty();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const {
      return bucket_ == other.bucket_ && remaining_ == other.remaining_;
    }

   private:
    // Entries of a bucket are stored oldest first and walked backwards.
    void SkipEmpty() {
      while (remaining_ == 0 && bucket_ < kMapBuckets) {
        if (++bucket_ < kMapBuckets) remaining_ = map_->buckets_[bucket_].size();
      }
    }
    const BucketMap* map_ = nullptr;
    size_t bucket_ = kMapBuckets;
    size_t remaining_ = 0;
  };

  BucketMap() = default;
  BucketMap(const BucketMap& other) : buckets_(other.buckets_) { Index(); }
  BucketMap& operator=(const BucketMap& other) {
    buckets_ = other.buckets_;
    Index();
    return *this;
  }
  BucketMap(BucketMap&&) noexcept = default;
  BucketMap& operator=(BucketMap&&) noexcept = default;

  // Adds the key, or replaces the value of an existing key in place.
  // Returns true when the key is new.
  bool Insert(std::string key, Value value) {
    if (const auto found = index_.find(key); found != index_.end()) {
      found->second->second = std::move(value);
      return false;
    }
    auto& bucket = buckets_[BucketOf(key)];
    Entry& entry = bucket.emplace_back(std::move(key), std::move(value));
    index_.emplace(entry.first, &entry);
    return true;
  }

  const Value* Find(std::string_view key) const {
    const auto found = index_.find(key);
    return found == index_.end() ? nullptr : &found->second->second;
  }

  // Removes the key; the others keep their order. Returns true when it was there.
  bool Erase(std::string_view key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return false;
    const Entry* target = found->second;
    auto& bucket = buckets_[BucketOf(key)];
    // Erasing from a deque moves the entries after it: the bucket is
    // indexed again.
    for (const Entry& entry : bucket) index_.erase(entry.first);
    bucket.erase(std::find_if(bucket.begin(), bucket.end(), [target](const Entry& entry) { return &entry == target; }));
    for (Entry& entry : bucket) index_.emplace(entry.first, &entry);
    return true;
  }

  // Removes every entry the predicate takes; the others keep their order.
  template <typename Predicate>
  void EraseIf(Predicate remove) {
    for (auto& bucket : buckets_) std::erase_if(bucket, [&](const Entry& entry) { return remove(entry.first, entry.second); });
    Index();
  }

  bool Contains(std::string_view key) const { return index_.contains(key); }
  size_t Size() const { return index_.size(); }
  bool Empty() const { return index_.empty(); }

  void Clear() {
    for (auto& bucket : buckets_) bucket.clear();
    index_.clear();
  }

  Iterator begin() const { return Iterator(this, 0, buckets_[0].size()); }
  Iterator end() const { return Iterator(this, kMapBuckets, 0); }

 private:
  void Index() {
    index_.clear();
    for (auto& bucket : buckets_) {
      for (Entry& entry : bucket) index_.emplace(entry.first, &entry);
    }
  }

  // A deque keeps its entries where they are as it grows, so the index can
  // point at them: finding a key does not walk its bucket.
  std::array<std::deque<Entry>, kMapBuckets> buckets_;
  std::unordered_map<std::string_view, Entry*> index_;
};

}  // namespace quillmark
