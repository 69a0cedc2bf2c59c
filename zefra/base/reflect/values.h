// Generic operations on described values: deep equality, a source-like rendering, field lookup
// by name through embedded records, and tag lookup.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/reflect/type.h"

namespace zefra::reflect {

// Deep equality: pointers compare their pointees, absent and empty lists and maps differ.
bool deep_equal(const Type& type, const void* a, const void* b);
template <class T>
bool deep_equal(const T& a, const T& b) {
  return deep_equal(type_of<T>(), &a, &b);
}

// A source-like rendering that includes type names ("%#v"), e.g.
// v1beta1.Port{Name:"web", HostPort:0, ...}, []string(nil), (*api.Pod)(nil), &api.Pod{...}.
// Texts are quoted as every message quotes them (strconv::quote).
std::string go_syntax(const Type& type, const void* value);
template <class T>
std::string go_syntax(const T& value) {
  return go_syntax(type_of<T>(), &value);
}

// The value of `key` in a raw tag text (`json:"id,omitempty" yaml:"id"`), or nullopt when the
// key is absent. Follows the conventional key:"value" syntax with space-separated pairs.
std::optional<std::string> tag_lookup(std::string_view tag, std::string_view key);

// A field found by name: the field itself and the path of field indices from the record,
// through embedded records, to it.
struct FieldPath {
  const Field* field = nullptr;
  std::vector<std::size_t> indices;
};

// Looks a field up by name, also among the fields promoted from embedded records (value or
// pointer): the shallowest match wins; two matches at the same depth count as none.
std::optional<FieldPath> find_field(const Type& record, std::string_view name);

// The location of a found field inside a record value; nullptr when an embedded pointer on the
// way is null (and `allocate` is false). With `allocate`, null embedded pointers are filled.
void* locate_field(const Type& record, void* value, const FieldPath& path, bool allocate);

}  // namespace zefra::reflect
