// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/reader_events.h"

namespace zefra::yaml::detail {
namespace {

constexpr std::string_view kYamlTagPrefix = "tag:yaml.org,2002:";

}  // namespace

// A tag without the prefix, even one shorter than it, comes back unchanged, since substr clamps
// its length to the text.
std::string short_tag(std::string_view tag) {
  if (tag.substr(0, kYamlTagPrefix.size()) == kYamlTagPrefix) {
    return "!!" + std::string(tag.substr(kYamlTagPrefix.size()));
  }
  return std::string(tag);
}

// The variant is built in place and read() fills it there; a text it refuses gives nullopt, which
// leads the constructor to libyaml.
std::optional<PreparedEvents> keep_json(std::string_view text) {
  std::optional<PreparedEvents> kept(std::in_place, std::in_place_type<KeptJson>);
  if (!std::get<KeptJson>(*kept).read(text)) kept.reset();
  return kept;
}

std::optional<PreparedEvents> check_json(std::string_view text) {
  std::optional<PreparedEvents> checked(std::in_place, std::in_place_type<CheckedJson>);
  if (!std::get<CheckedJson>(*checked).validate(text)) checked.reset();
  return checked;
}

// A text of exactly kJsonKeptBelow bytes is already only checked, not kept.
std::optional<PreparedEvents> prepare_json(std::string_view text) {
  return text.size() < kJsonKeptBelow ? keep_json(text) : check_json(text);
}

// prepared_ points into this object's own owned_, and open() reads through it, so the members must
// be initialised in the order owned_, prepared_, source_.
EventStream::EventStream(std::string_view text)
    : text_(text),
      owned_(prepare_json(text)),
      prepared_(owned_ ? &*owned_ : nullptr),
      source_(open(text, prepared_)) {}

EventStream::EventStream(std::string_view text, const PreparedEvents* prepared)
    : text_(text), prepared_(prepared), source_(open(text, prepared)) {}

EventStream::~EventStream() = default;

EventStream::Source EventStream::open(std::string_view text, const PreparedEvents* prepared) {
  if (prepared == nullptr) return Source(std::in_place_type<ParsedEvents>, text);
  if (const auto* kept = std::get_if<KeptJson>(prepared)) {
    return Source(std::in_place_type<KeptReplay>, text, *kept);
  }
  if (const auto* checked = std::get_if<CheckedJson>(prepared)) {
    return Source(std::in_place_type<JsonPull>, text, *checked);
  }
  // std::get throws for any alternative not handled above, so a new kind of prepared events needs
  // its own branch here.
  return Source(std::in_place_type<KeptReplay>, text, std::get<RecordedEvents>(*prepared));
}

namespace {

// Where the `events`-th event of a JSON text the fast path takes starts.
std::size_t json_event_column(std::string_view text, std::size_t events) {
  CheckedJson checked;
  if (!checked.validate(text)) return 0;
  JsonPull pull(text, checked);
  Event e;
  // The column wanted is that of the last event pulled: with `events` 3, the third call to next()
  // sets it.
  for (std::size_t i = 0; i < events; ++i) pull.next(e);
  return pull.column();
}

// Where libyaml's `events`-th event of a text starts, or the error it meets before it.
std::size_t parsed_event_column(std::string_view text, std::size_t events) {
  ParsedEvents parsed(text);
  bool found = false;
  if (!parsed.begin_document(found) || !found) return parsed.column();
  Event e;
  for (std::size_t i = 0; i < events; ++i) {
    // An error ends the loop early, so the column returned is then the error's.
    if (!parsed.next(e)) break;
  }
  return parsed.column();
}

}  // namespace

std::size_t EventStream::column() const {
  if (const auto* parsed = std::get_if<ParsedEvents>(&source_)) return parsed->column();
  if (const auto* pulled = std::get_if<JsonPull>(&source_)) return pulled->column();
  const auto& kept = std::get<KeptReplay>(source_);
  // Tested before the count, because a reading that failed before its first event would otherwise
  // report 0.
  if (kept.failed()) return kept.error_column();
  if (kept.delivered() == 0) return 0;
  // Kept events hold their lines only: the text is read again up to the last one.
  if (std::holds_alternative<KeptJson>(*prepared_)) {
    // prepared_ cannot be null here, as open() makes a KeptReplay only from prepared events. Each
    // call repeats the reading from the start, so its cost grows with the text.
    return json_event_column(text_, kept.delivered());
  }
  return parsed_event_column(text_, kept.delivered());
}

}  // namespace zefra::yaml::detail
