#include "base/yaml/emitter.h"

#include <climits>

namespace zefra::yaml {
namespace {

int append_output(void* data, unsigned char* buffer, size_t size) {
  static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
  return 1;
}

yaml_char_t* chars(const char* text) {
  return reinterpret_cast<yaml_char_t*>(const_cast<char*>(text));
}

constexpr int kPreferredWidth = 80;
constexpr int kUnlimitedWidth = INT_MAX / 2;

}  // namespace

Emitter::Emitter() {
  yaml_emitter_initialize(&emitter_);
  yaml_emitter_set_output(&emitter_, &append_output, &output_);
  yaml_emitter_set_width(&emitter_, kPreferredWidth);
  yaml_emitter_set_indent(&emitter_, 2);
  yaml_emitter_set_unicode(&emitter_, 0);
  yaml_emitter_set_break(&emitter_, YAML_LN_BREAK);
  output_.reserve(1024);
}

Emitter::~Emitter() { yaml_emitter_delete(&emitter_); }

Error Emitter::error() const {
  std::string problem = problem_;
  if (problem.empty() && emitter_.problem != nullptr) problem = emitter_.problem;
  if (problem.empty()) problem = "Unknown problem generating YAML content";
  return make_error("YAML error: " + problem);
}

bool Emitter::begin() {
  if (!yaml_stream_start_event_initialize(&event_, YAML_UTF8_ENCODING)) return false;
  if (!emit(Fold::None)) return false;
  if (!yaml_document_start_event_initialize(&event_, nullptr, nullptr, nullptr, 1)) return false;
  return emit(Fold::None);
}

bool Emitter::end() {
  // A block scalar kept with "+" marks the document open-ended, and libyaml would close it with
  // "..."; the document is the only one in the stream, so no marker is needed.
  emitter_.open_ended = 0;
  if (!yaml_document_end_event_initialize(&event_, 1)) return false;
  if (!emit(Fold::None)) return false;
  if (!yaml_stream_end_event_initialize(&event_)) return false;
  return emit(Fold::None) && yaml_emitter_flush(&emitter_);
}

bool Emitter::scalar(std::string_view text, const char* tag, yaml_scalar_style_t style, Fold fold) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    problem_ = "text too long";
    return false;
  }
  const int implicit = tag == nullptr ? 1 : 0;
  if (!yaml_scalar_event_initialize(&event_, nullptr, chars(tag),
                                    reinterpret_cast<const yaml_char_t*>(text.data()),
                                    static_cast<int>(text.size()), implicit, implicit, style)) {
    return false;
  }
  return emit(fold);
}

bool Emitter::mapping_start(const char* tag, bool flow) {
  const int implicit = tag == nullptr ? 1 : 0;
  if (!yaml_mapping_start_event_initialize(
          &event_, nullptr, chars(tag), implicit,
          flow ? YAML_FLOW_MAPPING_STYLE : YAML_BLOCK_MAPPING_STYLE)) {
    return false;
  }
  return emit(Fold::None);
}

bool Emitter::mapping_end() {
  if (!yaml_mapping_end_event_initialize(&event_)) return false;
  return emit(Fold::None);
}

bool Emitter::sequence_start(const char* tag, bool flow) {
  const int implicit = tag == nullptr ? 1 : 0;
  if (!yaml_sequence_start_event_initialize(
          &event_, nullptr, chars(tag), implicit,
          flow ? YAML_FLOW_SEQUENCE_STYLE : YAML_BLOCK_SEQUENCE_STYLE)) {
    return false;
  }
  return emit(Fold::None);
}

bool Emitter::sequence_end() {
  if (!yaml_sequence_end_event_initialize(&event_)) return false;
  return emit(Fold::None);
}

// Mirrors libyaml's rule for holding events back: a document start waits for one more event, a
// sequence start for two, a mapping start for three, unless the queued events close it.
bool Emitter::needs_lookahead(std::size_t from) const {
  const std::size_t count = queued_.size() - from;
  if (count == 0) return true;
  std::size_t accumulate;
  switch (queued_[from].type) {
    case YAML_DOCUMENT_START_EVENT:
      accumulate = 1;
      break;
    case YAML_SEQUENCE_START_EVENT:
      accumulate = 2;
      break;
    case YAML_MAPPING_START_EVENT:
      accumulate = 3;
      break;
    default:
      return false;
  }
  if (count > accumulate) return false;
  int level = 0;
  for (std::size_t i = from; i < queued_.size(); ++i) {
    switch (queued_[i].type) {
      case YAML_STREAM_START_EVENT:
      case YAML_DOCUMENT_START_EVENT:
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT:
        ++level;
        break;
      case YAML_STREAM_END_EVENT:
      case YAML_DOCUMENT_END_EVENT:
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        --level;
        break;
      default:
        break;
    }
    if (level == 0) return false;
  }
  return true;
}

bool Emitter::emit(Fold fold) {
  queued_.push_back({event_.type, fold});
  if (fold == Fold::ExplicitKey) ++explicit_keys_queued_;

  bool widen = false;
  if (explicit_keys_queued_ > 0) {
    // Which events will this call process?
    bool key = false, value = false;
    for (std::size_t i = 0; i < queued_.size() && !needs_lookahead(i); ++i) {
      key |= queued_[i].fold == Fold::ExplicitKey;
      value |= queued_[i].fold == Fold::Value;
    }
    // A long key processed together with a foldable value keeps libyaml's folding, so that
    // the value is written right; this needs a long first key with a long value after it.
    widen = key && !value;
  }
  if (widen) emitter_.best_width = kUnlimitedWidth;
  const bool ok = yaml_emitter_emit(&emitter_, &event_);  // takes the event, even on failure
  if (widen) emitter_.best_width = kPreferredWidth;
  if (!ok) return false;

  // Forget the events libyaml has processed.
  const std::size_t pending = static_cast<std::size_t>(emitter_.events.tail - emitter_.events.head);
  const std::size_t done = queued_.size() - pending;
  for (std::size_t i = 0; i < done; ++i) {
    if (queued_[i].fold == Fold::ExplicitKey) --explicit_keys_queued_;
  }
  queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(done));
  return true;
}

}  // namespace zefra::yaml
