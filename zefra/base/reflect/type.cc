/*
 * Gives kinds the names that messages print, composes the display texts of lists, maps, pointers
 * and named types from those of their parts, and adds entries to a description's derived data. The
 * texts nest, since each one embeds its element's finished display. Insertion takes no lock and
 * may run beside lookups.
 */
#include "zefra/base/reflect/describe.h"

namespace zefra::reflect {

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::Bool:
      return "bool";
    case Kind::Int:
      return "int";
    case Kind::Uint:
      return "uint";
    case Kind::Float:
      return "float64";
    case Kind::String:
      return "string";
    case Kind::Bytes:
      return "slice";
    case Kind::List:
      return "slice";
    case Kind::Map:
      return "map";
    case Kind::Pointer:
      return "ptr";
    case Kind::Record:
      return "struct";
    case Kind::Interface:
      return "interface";
    case Kind::Func:
      return "func";
  }
  return "invalid";
}

const void* DerivedData::insert(const void* key, const void* value) const {
  // Entries live as long as the description: for the whole process.
  auto* entry = new Entry{key, value, head_.load(std::memory_order_acquire)};
  for (;;) {
    for (const Entry* e = entry->next; e != nullptr; e = e->next) {
      if (e->key == key) {
        // Frees only the unused node; the caller's rejected value stays the caller's to release.
        delete entry;
        return e->value;
      }
    }
    // A failed exchange reloads entry->next with the current head, so the next pass rescans for a
    // key another thread has just added.
    if (head_.compare_exchange_weak(entry->next, entry, std::memory_order_acq_rel,
                                    std::memory_order_acquire)) {
      return value;
    }
  }
}

namespace detail {

std::string display_of_list(const Type& elem) { return "[]" + elem.display; }
std::string display_of_map(const Type& key, const Type& value) {
  return "map[" + key.display + "]" + value.display;
}
std::string display_of_pointer(const Type& elem) { return "*" + elem.display; }
std::string display_of_named(std::string_view package, std::string_view name) {
  std::string text;
  if (!package.empty()) {
    text.append(package);
    text.push_back('.');
  }
  text.append(name);
  return text;
}

}  // namespace detail
}  // namespace zefra::reflect
