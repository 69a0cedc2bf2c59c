// SPDX-License-Identifier: Apache-2.0
// The YAML reader: fills described values (base/reflect) from YAML text, and JSON text, which
// YAML's flow syntax covers. It walks libyaml's parser events straight into the value; only value
// types that read themselves (hooks.set_yaml) get a generic Dynamic built for their node.
//
// Reading a node into a value of a given kind:
//   mapping  -> record: keys match the members of the record's plan (members.h), the same the
//               writer writes; unknown keys and unexported fields are ignored.
//   mapping  -> map: entries are added to (or replace entries of) the map; keys are read as
//               values of the map's key type.
//   sequence -> list: the list is replaced, an empty sequence gives a present, empty list.
//   null     -> lists, maps and references become absent, byte strings empty; everything else
//               keeps its value. Null is a plain "", "~", "null", "Null", "NULL", or !!null.
//   scalar   -> plain scalars are resolved (null, bool, int, float or text; see resolve.h),
//               quoted and block scalars are text; integers are range-checked against the
//               field's width (a float without a fraction, such as 1e3, counts as one); a plain
//               number or boolean read into a text takes its text as written; anything else of the
//               wrong type is an error.
//   A merge key ("<<" with a mapping or a list of mappings) fills what its mapping does not
//   name itself.
//   references (Ptr) get a new pointee, a copy of the old one when there was one, so pointees
//   shared with other values are never changed.
// A record with hooks.unmarshal_text reads itself from a string scalar's text; text it refuses is
// a mismatch like any other scalar for a record.
// A value type with hooks.set_yaml receives the node as a Dynamic and the node's tag ("!!int",
// "!!str", ...); when it answers false the value is skipped: a member keeps its previous value,
// a map entry or list element is not added.
//
// A YAML text keeps libyaml's rules that a mapping key's ":" comes at most 1024 characters after
// the key's start, and that DEL, most C1 controls, U+FFFE and U+FFFF are refused and NEL, U+2028
// and U+2029 are line breaks. A JSON text takes keys of any length and every character JSON allows
// in a string as that character: JSON has none of those rules, and the JSON writer writes what
// they refuse.
// Aliases are expanded (a text may not expand to more than about ten times its size); nesting
// deeper than 1000 collections is refused. Only the first document is read. Decoding stops at
// the first error, which may leave the value partly filled.
//
// An error in the text names where it was met: its line, its column (1-based, counted in
// characters, an escape as the characters it is written with) and, below the root, the path of
// the node being read, keys joined by dots and list indexes and map keys in brackets:
//   yaml: line 1, column 181, at desiredState.manifest.containers[0].ports[0].containerPort:
//   cannot unmarshal !!str `80` into int
//   yaml: line 3, column 5: did not find expected key
// Keys longer than 40 bytes are cut, and a path of more than 16 steps shows its first and last 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/dynamic.h"

namespace zefra::yaml {

namespace detail {
struct PreparedEvents;
struct DocumentEvents;
}  // namespace detail

// A text prepared once for reading it several times, as a decoder does that first looks for a
// document's kind and then reads it whole. A JSON text is tokenized here, once, and its events
// are kept; one of 8 MiB or more is only checked here, keeping a few bytes per collection, and
// each read tokenizes it again as it goes. Any other text is read here by libyaml, once, and its
// events are kept (about 16 bytes per node beside its texts). Every read gives exactly what
// reading the text itself gives, errors included. `text` must outlive the document, unchanged.
class Document {
 public:
  explicit Document(std::string_view text);
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  std::string_view text() const { return text_; }

 private:
  friend struct detail::DocumentEvents;

  std::string_view text_;
  // Null when the events did not fit the compact form and libyaml reads the text at every read.
  std::unique_ptr<detail::PreparedEvents> events_;
};

// The first document of `text` as a generic value; the null value when the text holds no
// document. Plain scalars are resolved; quoted and block scalars are text; the explicit tags
// !!str, !!null, !!bool, !!int, !!float and !!binary (base64, decoded into text) are honoured and
// kept in Dynamic::tag for scalars.
Result<reflect::Dynamic> parse_dynamic(std::string_view text);

// Fills `value`, a value of `type`, from the first document of `text` (YAML or JSON). A text
// without a document leaves the value as it is.
VoidResult unmarshal(std::string_view text, const reflect::Type& type, void* value);

template <class T>
VoidResult unmarshal(std::string_view text, T& value) {
  return unmarshal(text, reflect::type_of<T>(), &value);
}

// The same, reading a prepared document.
VoidResult unmarshal(const Document& document, const reflect::Type& type, void* value);

template <class T>
VoidResult unmarshal(const Document& document, T& value) {
  return unmarshal(document, reflect::type_of<T>(), &value);
}

// A reading of a prepared document that the caller drives node by node, where unmarshal() reads
// it whole: the caller reads the nodes it has no use for apart into described values, as
// unmarshal() would, and takes the others one entry or element at a time, as a decoder that
// converts a long list's elements as it reads them does. Every node is read exactly as
// unmarshal() reads it, errors included. The document must outlive the cursor.
class Cursor {
 public:
  explicit Cursor(const Document& document);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // Moves to the document's root node; false when the text holds no document.
  Result<bool> begin();
  // Ends the document once its root node has been read: what follows it must be well-formed.
  VoidResult end();

  enum class Node : std::uint8_t { Scalar, Mapping, Sequence };
  // The node at the cursor.
  Node node() const;

  // Reads the node at the cursor into `value`, a value of `type`; false when a value type's
  // hook skipped it (see hooks.set_yaml), which leaves `value` as it was.
  Result<bool> read(const reflect::Type& type, void* value);

  // A member of a record, where it lies in the record being read.
  struct Member {
    const reflect::Type* type;
    void* value;
  };
  // Enters the mapping at the cursor as the entries of `record`, a record of type `type` (a
  // mapping must be at the cursor).
  VoidResult enter_mapping(const reflect::Type& type, void* record);
  // Moves to the value of the next entry of the mapping entered last that names a member of its
  // record, and tells that member; nullopt once the mapping has ended. Entries that name no
  // member are passed over, and merged mappings ("<<") fill the members that no entry has named
  // before them, as unmarshal() does.
  Result<std::optional<Member>> next_key();

  // Enters the sequence at the cursor (a sequence must be at the cursor) and tells its length
  // when the events are kept, else 0: a first guess at the room its elements take, not a count
  // of elements checked.
  std::size_t enter_sequence();
  // Moves to the next element of the sequence entered last; false once it has ended.
  Result<bool> next_element();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zefra::yaml
