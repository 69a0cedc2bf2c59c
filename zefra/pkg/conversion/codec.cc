// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/internal/codec.h"

#include <algorithm>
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

// A list field of the walk converted element by element, with the first conversion error of
// its elements.
struct WalkedList {
  std::size_t step;
  void* source;       // the source's list
  void* dest;         // the destination's list
  const Type* source_type;
  const Type* dest_type;
  bool streamed = false;  // the destination holds the list's converted elements
  std::optional<Error> error;
};

// The walked lists of a record pair, where both records have them.
std::vector<WalkedList> walked_lists(const RecordSteps& steps, const Place& src,
                                     const Place& dest) {
  std::vector<WalkedList> lists;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (!steps.walks_elements(i)) continue;
    auto* from = const_cast<void*>(steps.source_field(i, src.value));
    void* to = steps.dest_field(i, dest.value);
    if (from == nullptr || to == nullptr) continue;
    lists.push_back({i, from, to, &steps.source_type(i), &steps.dest_type(i), false, std::nullopt});
  }
  return lists;
}


// Reads the sequence at the cursor as `list`'s source, converting each element into the
// destination's list as soon as it is read; the source list is left present and empty. After a
// conversion fails, the rest is read and no longer converted, so that reading's errors come
// first.
VoidResult read_converting(yaml::Cursor& cursor, const RecordSteps& steps, WalkedList& list) {
  const Type& source = *list.source_type;
  const Type& dest = *list.dest_type;
  const std::size_t told = cursor.enter_sequence();
  source.ops.make_list(list.source, 0, 0);
  dest.ops.make_list(list.dest, 0, reflect::first_list_room(dest, told));
  list.streamed = true;
  list.error.reset();  // a later sequence for the same field begins again
  steps.begin_elements(list.step);
  const Type& element = source.elem();
  reflect::Local item(element);
  for (;;) {
    ZEFRA_ASSIGN_OR_RETURN(const bool more, cursor.next_element());
    if (!more) return {};
    ZEFRA_ASSIGN_OR_RETURN(const bool stored, cursor.read(element, item.get()));
    if (stored && !list.error) {
      reflect::make_room(dest, list.dest, told);
      VoidResult converted = steps.convert_element(list.step, item.get(), dest.ops.append(list.dest));
      if (!converted) list.error = converted.error();
    }
    element.zero(item.get());
  }
}

// Reads the document into `src`, the walked lists' elements converted as they are read.
VoidResult read_record(const yaml::Document& document, const RecordSteps& steps, const Place& src,
                       std::vector<WalkedList>& lists) {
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
    auto list = std::find_if(lists.begin(), lists.end(),
                             [&](const WalkedList& l) { return l.source == member->value; });
    if (list != lists.end() && cursor.node() == yaml::Cursor::Node::Sequence) {
      ZEFRA_TRY(read_converting(cursor, steps, *list));
      continue;
    }
    ZEFRA_TRY(cursor.read(*member->type, member->value));
    if (list != lists.end()) list->streamed = false;
  }
  return cursor.end();
}

// Converts the fields in walk order, but the lists already converted: the first error in that
// order, a list's from its elements.
VoidResult convert_rest(const RecordSteps& steps, const Place& src, const Place& dest,
                        const std::vector<WalkedList>& lists) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    auto list = std::find_if(lists.begin(), lists.end(),
                             [&](const WalkedList& l) { return l.step == i && l.streamed; });
    if (list != lists.end()) {
      if (list->error) return *list->error;
      continue;
    }
    ZEFRA_TRY(steps.convert(i, src.value, dest.value));
  }
  return {};
}

// The first conversion error of the lists' elements from `from[k]` on, for list k.
std::optional<Error> first_element_error(const RecordSteps& steps,
                                         const std::vector<WalkedList>& lists,
                                         const std::vector<std::size_t>& from) {
  for (std::size_t k = 0; k < lists.size(); ++k) {
    const Type& source = *lists[k].source_type;
    const Type& element = lists[k].dest_type->elem();
    const std::size_t n = source.ops.size(lists[k].source);
    reflect::Local item(element);
    for (std::size_t j = from[k]; j < n; ++j) {
      if (VoidResult converted = steps.convert_element(lists[k].step,
                                                       source.ops.at(lists[k].source, j),
                                                       item.get());
          !converted) {
        return converted.error();
      }
      element.zero(item.get());
    }
  }
  return std::nullopt;
}

}  // namespace

VoidResult convert_dropped(const Converter& converter, const Any& obj, const Any& converted,
                           const Meta& meta) {
  const auto src = record_of(obj);
  const auto dest = record_of(converted);
  std::optional<RecordSteps> steps;
  if (src && dest) steps = converter.record_steps(*src->type, *dest->type, 0, &meta, Source::Dropped);
  if (!steps) return converter.Convert(obj, converted, 0, &meta);
  for (std::size_t i = 0; i < steps->size(); ++i) ZEFRA_TRY(steps->convert(i, src->value, dest->value));
  return {};
}

VoidResult decode_converted(const Converter& converter, const yaml::Document& document,
                            const Any& obj, const Any& converted, const Meta& meta,
                            const std::function<VoidResult()>& after_reading) {
  const auto src = record_of(obj);
  const auto dest = record_of(converted);
  std::optional<RecordSteps> steps;
  if (src && dest) steps = converter.record_steps(*src->type, *dest->type, 0, &meta, Source::Dropped);
  if (!steps) {
    ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(obj));
    ZEFRA_TRY(yaml::unmarshal(document, *pointee.type(), pointee.get()));
    ZEFRA_TRY(after_reading());
    return converter.Convert(obj, converted, 0, &meta);
  }
  std::vector<WalkedList> lists = walked_lists(*steps, *src, *dest);
  ZEFRA_TRY(read_record(document, *steps, *src, lists));
  ZEFRA_TRY(after_reading());
  return convert_rest(*steps, *src, *dest, lists);
}

Result<std::string> encode_converted(const Converter& converter, const Any& obj,
                                     const Any& converted, const Meta& meta,
                                     const std::function<VoidResult()>& set_envelope) {
  const auto src = record_of(obj);
  const auto dest = record_of(converted);
  std::optional<RecordSteps> steps;
  if (src && dest && dest->type->hooks.marshal_json == nullptr) {
    steps = converter.record_steps(*src->type, *dest->type, 0, &meta, Source::Kept);
  }
  if (!steps) {
    ZEFRA_TRY(converter.Convert(obj, converted, 0, &meta));
    ZEFRA_TRY(set_envelope());
    ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(converted));
    // The converted copy is the encoder's own: its listed records are released as written.
    json::Writer<json::Written::Released> writer;
    ZEFRA_TRY(writer.value(*pointee.type(), pointee.get()));
    return writer.take();
  }
  using Writer = json::Writer<json::Written::Kept>;
  std::vector<WalkedList> lists;
  {
    const std::vector<Writer::Member> members = Writer::members(*dest->type, dest->value);
    for (WalkedList& list : walked_lists(*steps, *src, *dest)) {
      // Only a list with elements that the text holds is written from its converted elements.
      const Type& source = *list.source_type;
      if (source.ops.is_null(list.source) || source.ops.size(list.source) == 0) continue;
      const bool written = std::any_of(members.begin(), members.end(),
                                       [&](const Writer::Member& m) { return m.value == list.dest; });
      if (written) lists.push_back(std::move(list));
    }
  }
  std::vector<std::size_t> from(lists.size(), 0);
  for (std::size_t i = 0; i < steps->size(); ++i) {
    auto list = std::find_if(lists.begin(), lists.end(),
                             [&](const WalkedList& l) { return l.step == i; });
    if (list != lists.end()) continue;
    if (VoidResult field = steps->convert(i, src->value, dest->value); !field) {
      // The lists before this field in walk order meet their errors first.
      std::vector<WalkedList> before;
      for (WalkedList& l : lists) {
        if (l.step < i) before.push_back(l);
      }
      const std::vector<std::size_t> none(before.size(), 0);
      if (auto error = first_element_error(*steps, before, none)) return *error;
      return field.error();
    }
  }
  if (VoidResult envelope = set_envelope(); !envelope) {
    if (auto error = first_element_error(*steps, lists, from)) return *error;
    return envelope.error();
  }
  // A writing error comes after every conversion error.
  auto write_failed = [&](const Error& error) -> Error {
    if (auto converting = first_element_error(*steps, lists, from)) return *converting;
    return error;
  };
  Writer writer;
  writer.begin_object();
  for (const Writer::Member& m : Writer::members(*dest->type, dest->value)) {
    auto list = std::find_if(lists.begin(), lists.end(),
                             [&](const WalkedList& l) { return l.dest == m.value; });
    if (list == lists.end()) {
      if (Writer::omitted(m)) continue;
      writer.key(m.key);
      if (VoidResult written = writer.value(*m.type, m.value); !written) {
        return write_failed(written.error());
      }
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(list - lists.begin());
    const Type& source = *list->source_type;
    const Type& element = list->dest_type->elem();
    const std::size_t n = source.ops.size(list->source);
    steps->begin_elements(list->step);
    writer.key(m.key);
    writer.begin_array();
    reflect::Local item(element);
    for (std::size_t j = 0; j < n; ++j) {
      ZEFRA_TRY(steps->convert_element(list->step, source.ops.at(list->source, j), item.get()));
      from[k] = j + 1;
      if (VoidResult written = writer.value(element, item.get()); !written) {
        return write_failed(written.error());
      }
      element.zero(item.get());
    }
    writer.end_array();
  }
  writer.end_object();
  return writer.take();
}

}  // namespace zefra::conversion::detail
