// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/internal/streamed_conversion.h"

#include <optional>
#include <vector>

#include "zefra/base/json/json.h"
#include "zefra/base/reflect/internal/list_room.h"
#include "zefra/pkg/conversion/meta.h"

namespace zefra::conversion::detail {

using reflect::Any;
using reflect::Kind;
using reflect::Type;

namespace {

// The record a pointer-typed value refers to.
struct Place {
  const Type* type = nullptr;
  void* value = nullptr;
};
std::optional<Place> record_of(const Any& obj) {
  if (obj.empty() || obj.type()->kind != Kind::Pointer) return std::nullopt;
  const Type& type = obj.type()->elem();
  void* value = obj.type()->ops.deref(obj.get());
  if (value == nullptr || type.kind != Kind::Record) return std::nullopt;
  return Place{&type, value};
}

// A record pair whose conversion walks its fields: the steps of that walk and where the records
// lie. None when the pointers do not lead to records or the converter does not walk the pair;
// taking the steps writes the walk's trace line.
struct Walk {
  Place src;
  Place dest;
  RecordSteps steps;
};
std::optional<Walk> walk_of(const Converter& converter, const Any& obj, const Any& converted,
                            const Meta& meta, Source source) {
  const auto src = record_of(obj);
  const auto dest = record_of(converted);
  if (!src || !dest) return std::nullopt;
  auto steps = converter.record_steps(*src->type, *dest->type, 0, &meta, source);
  if (!steps) return std::nullopt;
  return Walk{*src, *dest, *steps};
}

// The conversion of a record pair kept one row per step, in walk order, while the steps run in
// the order that reading or writing the text takes them: a step converted whole, or a list
// converted element by element as its elements are read or written. Whatever that order, the
// error reported is decided in one place, first_error(): the one converting the steps one after
// the other, each list from its first element to its last, gives first.
class StepTable {
 public:
  struct Row {
    // A walked list of both records: its field in each (null for any other step).
    const void* source = nullptr;
    void* dest = nullptr;
    // Converted element by element rather than whole.
    bool by_element = false;
    // A step converted whole: it has been converted.
    bool converted = false;
    // A list converted element by element: the first element of the source's list that has not
    // been converted. Elements converted as they are read never join the source's list.
    std::size_t next = 0;
    // The step's first conversion error; a list's elements are not converted after it.
    std::optional<Error> error;
  };

  explicit StepTable(const Walk& walk) : walk_(walk), rows_(walk.steps.size()) {
    const RecordSteps& steps = walk.steps;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (!steps.walks_elements(i)) continue;
      const void* from = steps.source_field(i, walk.src.value);
      void* to = steps.dest_field(i, walk.dest.value);
      if (from == nullptr || to == nullptr) continue;
      rows_[i].source = from;
      rows_[i].dest = to;
    }
  }

  std::size_t size() const { return rows_.size(); }
  Row& row(std::size_t i) { return rows_[i]; }
  const Type& source_type(std::size_t i) const { return walk_.steps.source_type(i); }
  const Type& dest_type(std::size_t i) const { return walk_.steps.dest_type(i); }

  // The step of the walked list whose field, in either record, is `field`; none for a field
  // that is not one.
  std::optional<std::size_t> list_at(const void* field) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].dest != nullptr && (rows_[i].source == field || rows_[i].dest == field)) {
        return i;
      }
    }
    return std::nullopt;
  }

  // Step i, a walked list, begins again: to be converted whole, or element by element from its
  // first element (a list read or written as its elements come).
  void restart(std::size_t i, bool by_element) {
    Row& row = rows_[i];
    row.by_element = by_element;
    row.converted = false;
    row.next = 0;
    row.error.reset();
  }

  // Converts step i whole into the destination.
  VoidResult convert(std::size_t i) {
    rows_[i].converted = true;
    return recorded(i, walk_.steps.convert(i, walk_.src.value, walk_.dest.value));
  }
  // The trace line of step i's elements, written before the first of them is converted.
  void begin_elements(std::size_t i) const { walk_.steps.begin_elements(i); }
  // Converts `from`, an element of step i's list, into `into`, a zero element of the
  // destination's list.
  VoidResult convert_element(std::size_t i, const void* from, void* into) {
    return recorded(i, walk_.steps.convert_element(i, from, into));
  }

  // The first error of the steps before `end`, in walk order: a step's error, else the first of
  // its list elements that have not been converted yet, else (a step not converted yet) what
  // converting it whole gives. Those elements are converted only to find their errors.
  std::optional<Error> first_error(std::size_t end) {
    for (std::size_t i = 0; i < end; ++i) {
      Row& row = rows_[i];
      if (!row.error && !row.by_element && !row.converted) (void)convert(i);
      if (!row.error && row.by_element) convert_rest(i);
      if (row.error) return row.error;
    }
    return std::nullopt;
  }
  // `error`, met at step `at` (or after every step, at size()), unless a step before it meets
  // one first.
  Error earliest(std::size_t at, Error error) { return first_error(at).value_or(std::move(error)); }

 private:
  VoidResult recorded(std::size_t i, VoidResult converted) {
    if (!converted && !rows_[i].error) rows_[i].error = converted.error();
    return converted;
  }
  // Converts the elements of step i's list from the first not converted yet, each into a
  // scratch element, up to the first that fails.
  void convert_rest(std::size_t i) {
    Row& row = rows_[i];
    const Type& source = source_type(i);
    const Type& element = dest_type(i).elem();
    reflect::Local item(element);
    for (const std::size_t n = source.ops.size(row.source); row.next < n; ++row.next) {
      if (!convert_element(i, source.ops.at(const_cast<void*>(row.source), row.next), item.get())) {
        return;
      }
      element.zero(item.get());
    }
  }

  const Walk& walk_;
  std::vector<Row> rows_;
};

// Reads the sequence at the cursor as step i's source list, converting each element into the
// destination's list as soon as it is read; the source's list is left present and empty. After a
// conversion fails, the rest is read and no longer converted, so that reading's errors come
// first.
VoidResult read_converting(yaml::Cursor& cursor, StepTable& table, std::size_t i) {
  const Type& source = table.source_type(i);
  const Type& dest = table.dest_type(i);
  StepTable::Row& row = table.row(i);
  const std::size_t told = cursor.enter_sequence();
  source.ops.make_list(const_cast<void*>(row.source), 0, 0);
  dest.ops.make_list(row.dest, 0, reflect::first_list_room(dest, told));
  table.restart(i, true);  // a later sequence for the same field begins again
  table.begin_elements(i);
  const Type& element = source.elem();
  reflect::Local item(element);
  for (;;) {
    ZEFRA_ASSIGN_OR_RETURN(const bool more, cursor.next_element());
    if (!more) return {};
    ZEFRA_ASSIGN_OR_RETURN(const bool stored, cursor.read(element, item.get()));
    if (stored && !row.error) {
      reflect::make_room(dest, row.dest, told);
      (void)table.convert_element(i, item.get(), dest.ops.append(row.dest));
    }
    element.zero(item.get());
  }
}

// Reads the document into the source record, the walked lists' elements converted as they are
// read.
VoidResult read_record(const yaml::Document& document, const Place& src, StepTable& table) {
  yaml::Cursor cursor(document);
  ZEFRA_ASSIGN_OR_RETURN(const bool found, cursor.begin());
  if (!found) return {};
  if (cursor.node() != yaml::Cursor::Node::Mapping || src.type->hooks.set_yaml != nullptr) {
    ZEFRA_TRY(cursor.read(*src.type, src.value));
    return cursor.end();
  }
  ZEFRA_TRY(cursor.enter_mapping(*src.type, src.value));
  for (;;) {
    ZEFRA_ASSIGN_OR_RETURN(auto member, cursor.next_key());
    if (!member) break;
    const std::optional<std::size_t> list = table.list_at(member->value);
    if (list && cursor.node() == yaml::Cursor::Node::Sequence) {
      ZEFRA_TRY(read_converting(cursor, table, *list));
      continue;
    }
    ZEFRA_TRY(cursor.read(*member->type, member->value));
    if (list) table.restart(*list, false);
  }
  return cursor.end();
}

}  // namespace

VoidResult convert_dropped(const Converter& converter, const Any& obj, const Any& converted,
                           const Meta& meta) {
  const auto walk = walk_of(converter, obj, converted, meta, Source::Dropped);
  if (!walk) return converter.Convert(obj, converted, 0, &meta);
  for (std::size_t i = 0; i < walk->steps.size(); ++i) {
    ZEFRA_TRY(walk->steps.convert(i, walk->src.value, walk->dest.value));
  }
  return {};
}

VoidResult decode_converted(const Converter& converter, const yaml::Document& document,
                            const Any& obj, const Any& converted, const Meta& meta,
                            const std::function<VoidResult()>& after_reading) {
  const auto walk = walk_of(converter, obj, converted, meta, Source::Dropped);
  if (!walk) {
    ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(obj));
    ZEFRA_TRY(yaml::unmarshal(document, *pointee.type(), pointee.get()));
    ZEFRA_TRY(after_reading());
    return converter.Convert(obj, converted, 0, &meta);
  }
  StepTable table(*walk);
  ZEFRA_TRY(read_record(document, walk->src, table));
  ZEFRA_TRY(after_reading());
  if (auto error = table.first_error(table.size())) return *error;
  return {};
}

Result<std::string> encode_converted(const Converter& converter, const Any& obj,
                                     const Any& converted, const Meta& meta,
                                     const std::function<VoidResult()>& set_envelope) {
  const auto dest = record_of(converted);
  std::optional<Walk> walk;
  if (dest && dest->type->hooks.marshal_json == nullptr) {
    walk = walk_of(converter, obj, converted, meta, Source::Kept);
  }
  if (!walk) {
    ZEFRA_TRY(converter.Convert(obj, converted, 0, &meta));
    ZEFRA_TRY(set_envelope());
    ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(converted));
    // The converted copy is the encoder's own: its listed records are released as written.
    json::Writer<json::Written::Released> writer;
    ZEFRA_TRY(writer.value(*pointee.type(), pointee.get()));
    return writer.take();
  }
  using Writer = json::Writer<json::Written::Kept>;
  StepTable table(*walk);
  const std::size_t end = table.size();
  // Only a list with elements that the text holds is written from its converted elements.
  for (const Writer::Member& m : Writer::members(*walk->dest.type, walk->dest.value)) {
    const std::optional<std::size_t> list = table.list_at(m.value);
    if (!list) continue;
    const Type& source = table.source_type(*list);
    const void* from = table.row(*list).source;
    if (!source.ops.is_null(from) && source.ops.size(from) != 0) table.restart(*list, true);
  }
  for (std::size_t i = 0; i < end; ++i) {
    if (table.row(i).by_element) continue;
    if (VoidResult field = table.convert(i); !field) return table.earliest(i, field.error());
  }
  if (VoidResult envelope = set_envelope(); !envelope) {
    return table.earliest(end, envelope.error());
  }
  // A writing error comes after every conversion error.
  Writer writer;
  writer.begin_object();
  for (const Writer::Member& m : Writer::members(*walk->dest.type, walk->dest.value)) {
    const std::optional<std::size_t> list = table.list_at(m.value);
    if (!list || !table.row(*list).by_element) {
      if (Writer::omitted(m)) continue;
      writer.key(m.key);
      if (VoidResult written = writer.value(*m.type, m.value); !written) {
        return table.earliest(end, written.error());
      }
      continue;
    }
    const std::size_t i = *list;
    StepTable::Row& row = table.row(i);
    const Type& source = table.source_type(i);
    const Type& element = table.dest_type(i).elem();
    const std::size_t n = source.ops.size(row.source);
    table.begin_elements(i);
    writer.key(m.key);
    writer.begin_array();
    reflect::Local item(element);
    for (; row.next < n; ++row.next) {
      const void* from = source.ops.at(const_cast<void*>(row.source), row.next);
      if (VoidResult e = table.convert_element(i, from, item.get()); !e) {
        return table.earliest(i, e.error());
      }
      if (VoidResult written = writer.value(element, item.get()); !written) {
        ++row.next;
        return table.earliest(end, written.error());
      }
      element.zero(item.get());
    }
    writer.end_array();
  }
  writer.end_object();
  return writer.take();
}

}  // namespace zefra::conversion::detail
