#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

// A map of text keys with the iteration order of the Windows edition's hash
// maps: 512 buckets walked from bucket 0, and within a bucket the most
// recently added key first. The order matters: the input file map converts
// files in this order, and the accepted extensions are listed in it.
namespace quillmark {

inline constexpr size_t kMapBuckets = 512;

// h starts at 0 and becomes c + h * 65599 for each UTF-16 code unit c.
inline size_t BucketOf(std::string_view key) {
  uint32_t hash = 0;
  for (const char16_t unit : Utf8ToUtf16(key)) hash = unit + hash * 65599u;
  return hash % kMapBuckets;
}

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

  // Adds the key, or replaces the value of an existing key in place.
  // Returns true when the key is new.
  bool Insert(std::string key, Value value) {
    auto& bucket = buckets_[BucketOf(key)];
    for (auto& entry : bucket) {
      if (entry.first == key) {
        entry.second = std::move(value);
        return false;
      }
    }
    bucket.emplace_back(std::move(key), std::move(value));
    ++size_;
    return true;
  }

  const Value* Find(std::string_view key) const {
    for (const auto& entry : buckets_[BucketOf(key)]) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }

  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  void Clear() {
    for (auto& bucket : buckets_) bucket.clear();
    size_ = 0;
  }

  Iterator begin() const { return Iterator(this, 0, buckets_[0].size()); }
  Iterator end() const { return Iterator(this, kMapBuckets, 0); }

 private:
  std::array<std::vector<Entry>, kMapBuckets> buckets_;
  size_t size_ = 0;
};

}  // namespace quillmark
