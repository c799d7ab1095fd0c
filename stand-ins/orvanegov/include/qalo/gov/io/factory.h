#pragma once
#include <map>
#include <memory>
#include <utility>

namespace qalo::gov::io {

// Makes objects of type T. Both forms of `create` answer (error text, new
// object): with a null error text the caller owns the object, otherwise the
// object is null. The defaults make nothing; a subclass overrides the form
// that it supports.
template <typename T>
class factory_t {
 public:
  using create_result_t = std::pair<const char*, T*>;

  virtual ~factory_t() = default;
  virtual create_result_t create() const { return {"KO 71012 factory not implemented.", nullptr}; }
  virtual create_result_t create() { return static_cast<const factory_t&>(*this).create(); }
};

// A registry of factories for T, ordered by key (T::factory_id_t) with the
// key's operator<. The registry owns the factories it holds and deletes them
// with itself; entries can be added but not replaced or removed.
template <typename T>
class factories_t {
 public:
  using key_t = typename T::factory_id_t;
  using map_t = std::map<key_t, factory_t<T>*>;
  using const_iterator = typename map_t::const_iterator;

  factories_t() = default;
  factories_t(const factories_t&) = delete;
  factories_t& operator=(const factories_t&) = delete;
  ~factories_t() {
    for (auto& entry : map_) delete entry.second;
  }

  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  const_iterator find(const key_t& key) const { return map_.find(key); }
  const_iterator lower_bound(const key_t& key) const { return map_.lower_bound(key); }

  // Adds `factory` under `key`, searching from `hint`, and takes ownership
  // of it. A key already present keeps its factory, and `factory` is deleted.
  const_iterator emplace_hint(const_iterator hint, key_t key, std::unique_ptr<factory_t<T>> factory) {
    auto entry = map_.emplace_hint(hint, std::move(key), nullptr);
    if (entry->second == nullptr) entry->second = factory.release();
    return entry;
  }

 private:
  map_t map_;
};

}  // namespace qalo::gov::io
