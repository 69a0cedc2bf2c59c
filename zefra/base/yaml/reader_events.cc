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

EventStream::EventStream(std::string_view text, bool json_fast_path) {
  if (json_fast_path) {
    owned_prepared_ = std::make_unique<PreparedEvents>();
    if (owned_prepared_->prepare(text)) {
      use_prepared(text, *owned_prepared_);
      return;
    }
    owned_prepared_.reset();
  }
  parsed_ = std::make_unique<ParsedEvents>(text);
}

EventStream::EventStream(std::string_view text, const PreparedEvents* prepared) {
  if (prepared != nullptr) {
    use_prepared(text, *prepared);
    return;
  }
  parsed_ = std::make_unique<ParsedEvents>(text);
}

EventStream::~EventStream() = default;

void EventStream::use_prepared(std::string_view text, const PreparedEvents& prepared) {
  prepared_ = &prepared;
  if (prepared.lazy()) {
    source_ = Source::Pulled;
    pulled_.start(text, prepared);
    return;
  }
  source_ = Source::Kept;
  kept_.start(text, prepared);
}

// Kept and checked events carry what the first reading met at the document's start and end.
VoidResult EventStream::begin_document(bool& found) {
  found = false;
  if (source_ == Source::Parsed) return parsed_->begin_document(found);
  if (prepared_->error_stage() == PreparedEvents::Stage::Begin) return prepared_->error();
  found = prepared_->found();
  return {};
}

VoidResult EventStream::end_document() {
  if (source_ == Source::Parsed) return parsed_->end_document();
  if (prepared_->error_stage() == PreparedEvents::Stage::End) return prepared_->error();
  return {};
}

}  // namespace zefra::yaml::detail
