// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/reader_events.h"

namespace zefra::yaml::detail {
namespace {

constexpr std::string_view kYamlTagPrefix = "tag:yaml.org,2002:";

}  // namespace

std::string short_tag(std::string_view tag) {
  if (tag.substr(0, kYamlTagPrefix.size()) == kYamlTagPrefix) {
    return "!!" + std::string(tag.substr(kYamlTagPrefix.size()));
  }
  return std::string(tag);
}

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

std::optional<PreparedEvents> prepare_json(std::string_view text) {
  return text.size() < kJsonKeptBelow ? keep_json(text) : check_json(text);
}

EventStream::EventStream(std::string_view text)
    : owned_(prepare_json(text)), source_(open(text, owned_ ? &*owned_ : nullptr)) {}

EventStream::EventStream(std::string_view text, const PreparedEvents* prepared)
    : source_(open(text, prepared)) {}

EventStream::~EventStream() = default;

EventStream::Source EventStream::open(std::string_view text, const PreparedEvents* prepared) {
  if (prepared == nullptr) return Source(std::in_place_type<ParsedEvents>, text);
  if (const auto* kept = std::get_if<KeptJson>(prepared)) {
    return Source(std::in_place_type<KeptReplay>, text, kept->tape(), kept->outcome());
  }
  if (const auto* checked = std::get_if<CheckedJson>(prepared)) {
    return Source(std::in_place_type<JsonPull>, text, *checked);
  }
  const auto& recorded = std::get<RecordedEvents>(*prepared);
  return Source(std::in_place_type<KeptReplay>, text, recorded.tape(), recorded.outcome());
}

}  // namespace zefra::yaml::detail
