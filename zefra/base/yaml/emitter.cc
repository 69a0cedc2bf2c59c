// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/emitter.h"

#include <climits>
#include <new>
#include <stdexcept>

#include "zefra/base/error/internal/out_of_memory.h"

namespace zefra::yaml {
namespace {

// libyaml's output handler. No exception may cross libyaml's frames: memory running out as the
// text grows is a write that failed (failure() tells it apart), and the text written is dropped.
int append_output(void* data, unsigned char* buffer, size_t size) {
  auto& out = *static_cast<std::string*>(data);
  try {
    out.append(reinterpret_cast<const char*>(buffer), size);
  } catch (const std::bad_alloc&) {
    std::string().swap(out);
    return 0;
  } catch (const std::length_error&) {
    std::string().swap(out);
    return 0;
  }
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

Error Emitter::failure() const {
  // The output only fails when memory runs out, as libyaml's own allocations do.
  if (emitter_.error == YAML_WRITER_ERROR || emitter_.error == YAML_MEMORY_ERROR) {
    return make_error(std::string(kOutOfMemory));
  }
  const char* problem = emitter_.problem;
  if (problem == nullptr || *problem == '\0') problem = "Unknown problem generating YAML content";
  return make_error(std::string("YAML error: ") + problem);
}

VoidResult Emitter::begin() {
  if (!yaml_stream_start_event_initialize(&event_, YAML_UTF8_ENCODING)) return failure();
  ZEFRA_TRY(emit(Fold::None));
  if (!yaml_document_start_event_initialize(&event_, nullptr, nullptr, nullptr, 1)) {
    return failure();
  }
  return emit(Fold::None);
}

VoidResult Emitter::end() {
  // A block scalar kept with "+" marks the document open-ended, and libyaml would close it with
  // "..."; the document is the only one in the stream, so no marker is needed.
  emitter_.open_ended = 0;
  if (!yaml_document_end_event_initialize(&event_, 1)) return failure();
  ZEFRA_TRY(emit(Fold::None));
  if (!yaml_stream_end_event_initialize(&event_)) return failure();
  ZEFRA_TRY(emit(Fold::None));
  if (!yaml_emitter_flush(&emitter_)) return failure();
  return {};
}

VoidResult Emitter::scalar(std::string_view text, const char* tag, yaml_scalar_style_t style,
                           Fold fold) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    return make_error("YAML error: text too long");
  }
  const int implicit = tag == nullptr ? 1 : 0;
  if (!yaml_scalar_event_initialize(&event_, nullptr, chars(tag),
                                    reinterpret_cast<const yaml_char_t*>(text.data()),
                                    static_cast<int>(text.size()), implicit, implicit, style)) {
    return failure();
  }
  if (fold != Fold::ExplicitKey) return emit(fold);
  const ExplicitKey key{std::string(text), tag ? tag : "", style};
  return emit(fold, &key);
}

VoidResult Emitter::mapping_start(const char* tag, bool flow) {
  const int implicit = tag == nullptr ? 1 : 0;
  if (!yaml_mapping_start_event_initialize(
          &event_, nullptr, chars(tag), implicit,
          flow ? YAML_FLOW_MAPPING_STYLE : YAML_BLOCK_MAPPING_STYLE)) {
    return failure();
  }
  return emit(Fold::None);
}

VoidResult Emitter::mapping_end() {
  if (!yaml_mapping_end_event_initialize(&event_)) return failure();
  return emit(Fold::None);
}

VoidResult Emitter::sequence_start(const char* tag, bool flow) {
  const int implicit = tag == nullptr ? 1 : 0;
  if (!yaml_sequence_start_event_initialize(
          &event_, nullptr, chars(tag), implicit,
          flow ? YAML_FLOW_SEQUENCE_STYLE : YAML_BLOCK_SEQUENCE_STYLE)) {
    return failure();
  }
  return emit(Fold::None);
}

VoidResult Emitter::sequence_end() {
  if (!yaml_sequence_end_event_initialize(&event_)) return failure();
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

VoidResult Emitter::emit(Fold fold, const ExplicitKey* key) {
  if (explicit_keys_.empty() && key == nullptr) {
    // No long key waits: nothing to watch.
    if (!yaml_emitter_emit(&emitter_, &event_)) return failure();
    return {};
  }
  if (explicit_keys_.empty()) {
    // Start watching libyaml's queue. A waiting scalar with a space may be a value that folds.
    queued_.clear();
    for (const yaml_event_t* e = emitter_.events.head; e != emitter_.events.tail; ++e) {
      const bool spaced = e->type == YAML_SCALAR_EVENT &&
                          std::string_view(reinterpret_cast<const char*>(e->data.scalar.value),
                                           e->data.scalar.length)
                                  .find(' ') != std::string_view::npos;
      queued_.push_back({e->type, spaced ? Fold::Value : Fold::None});
    }
  }
  queued_.push_back({event_.type, fold});
  if (key != nullptr) explicit_keys_.push_back(*key);

  bool widen = false, unfold = false;
  if (!explicit_keys_.empty()) {
    // Which events will this call process?
    bool long_key = false, value = false;
    for (std::size_t i = 0; i < queued_.size() && !needs_lookahead(i); ++i) {
      long_key |= queued_[i].fold == Fold::ExplicitKey;
      value |= queued_[i].fold == Fold::Value;
    }
    // A foldable value in the same call needs the preferred width; the keys are unfolded in
    // the text afterwards instead.
    widen = long_key && !value;
    unfold = long_key && value;
  }
  std::size_t batch_start = 0;
  if (unfold) {
    if (!yaml_emitter_flush(&emitter_)) return failure();
    batch_start = output_.size();
  }
  if (widen) emitter_.best_width = kUnlimitedWidth;
  const bool ok = yaml_emitter_emit(&emitter_, &event_);  // takes the event, even on failure
  if (widen) emitter_.best_width = kPreferredWidth;
  if (!ok) return failure();

  // Forget the events libyaml has processed.
  const std::size_t pending = static_cast<std::size_t>(emitter_.events.tail - emitter_.events.head);
  const std::size_t done = queued_.size() - pending;
  std::size_t keys_done = 0;
  for (std::size_t i = 0; i < done; ++i) {
    if (queued_[i].fold == Fold::ExplicitKey) ++keys_done;
  }
  queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(done));
  if (keys_done > 0) {
    std::vector<ExplicitKey> processed(
        std::make_move_iterator(explicit_keys_.begin()),
        std::make_move_iterator(explicit_keys_.begin() + static_cast<std::ptrdiff_t>(keys_done)));
    explicit_keys_.erase(explicit_keys_.begin(),
                         explicit_keys_.begin() + static_cast<std::ptrdiff_t>(keys_done));
    if (unfold) {
      if (!yaml_emitter_flush(&emitter_)) return failure();
      unfold_explicit_keys(batch_start, processed);
    }
  }
  return {};
}

namespace {

// The key as libyaml writes it in the explicit form without folding: rendered alone, with the
// same style request, in a document of unlimited width. Empty when that goes wrong.
std::string one_line_key(const std::string& text, const std::string& tag,
                         yaml_scalar_style_t style) {
  std::string out;
  yaml_emitter_t e;
  yaml_event_t ev;
  yaml_emitter_initialize(&e);
  yaml_emitter_set_output(&e, &append_output, &out);
  yaml_emitter_set_width(&e, -1);
  yaml_emitter_set_indent(&e, 2);
  yaml_emitter_set_unicode(&e, 0);
  yaml_emitter_set_break(&e, YAML_LN_BREAK);
  const char* t = tag.empty() ? nullptr : tag.c_str();
  const int implicit = t == nullptr ? 1 : 0;
  bool ok =
      yaml_stream_start_event_initialize(&ev, YAML_UTF8_ENCODING) && yaml_emitter_emit(&e, &ev) &&
      yaml_document_start_event_initialize(&ev, nullptr, nullptr, nullptr, 1) &&
      yaml_emitter_emit(&e, &ev) &&
      yaml_mapping_start_event_initialize(&ev, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE) &&
      yaml_emitter_emit(&e, &ev) &&
      yaml_scalar_event_initialize(&ev, nullptr, chars(t),
                                   reinterpret_cast<const yaml_char_t*>(text.data()),
                                   static_cast<int>(text.size()), implicit, implicit, style) &&
      yaml_emitter_emit(&e, &ev) &&
      yaml_scalar_event_initialize(&ev, nullptr, nullptr, reinterpret_cast<const yaml_char_t*>("x"),
                                   1, 1, 1, YAML_PLAIN_SCALAR_STYLE) &&
      yaml_emitter_emit(&e, &ev) && yaml_mapping_end_event_initialize(&ev) &&
      yaml_emitter_emit(&e, &ev) && yaml_document_end_event_initialize(&ev, 1) &&
      yaml_emitter_emit(&e, &ev) && yaml_stream_end_event_initialize(&ev) &&
      yaml_emitter_emit(&e, &ev) && yaml_emitter_flush(&e);
  yaml_emitter_delete(&e);
  const std::string_view tail = "\n: x\n";
  if (!ok || out.size() < 2 + tail.size() || out.compare(0, 2, "? ") != 0 ||
      out.compare(out.size() - tail.size(), tail.size(), tail) != 0) {
    return "";
  }
  return out.substr(2, out.size() - 2 - tail.size());
}

// Whether `output` from `at` holds `line` folded at the given indentation; sets `end` past it.
// A fold wrote a line break and the indentation instead of one space, and in double quotes a
// backslash before a following space.
bool matches_folded(const std::string& output, std::size_t at, std::string_view line,
                    std::size_t indent, std::size_t& end) {
  std::size_t i = at;
  for (std::size_t j = 0; j < line.size();) {
    if (i < output.size() && output[i] == line[j]) {
      ++i;
      ++j;
      continue;
    }
    if (line[j] != ' ' || i >= output.size() || output[i] != '\n') return false;
    ++i;
    for (std::size_t k = 0; k < indent; ++k, ++i) {
      if (i >= output.size() || output[i] != ' ') return false;
    }
    ++j;
    if (j < line.size() && line[j] == ' ' && i < output.size() && output[i] == '\\') ++i;
  }
  end = i;
  return true;
}

}  // namespace

// Joins the folded lines of long keys written in the text from `from` on. Each key's one-line
// form is matched after a "? " that starts a line (after the dashes of sequence items).
void Emitter::unfold_explicit_keys(std::size_t from, const std::vector<ExplicitKey>& keys) {
  std::size_t search = from;
  for (const ExplicitKey& key : keys) {
    const std::string line = one_line_key(key.text, key.tag, key.style);
    if (line.empty()) continue;
    for (std::size_t mark = output_.find("? ", search); mark != std::string::npos;
         mark = output_.find("? ", mark + 1)) {
      const std::size_t line_break = output_.rfind('\n', mark);
      const std::size_t line_start = line_break == std::string::npos ? 0 : line_break + 1;
      bool starts_line = true;
      for (std::size_t i = line_start; i < mark && starts_line; ++i) {
        starts_line = output_[i] == ' ' || output_[i] == '-';
      }
      std::size_t end = 0;
      if (!starts_line || !matches_folded(output_, mark + 2, line, mark - line_start + 2, end)) {
        continue;
      }
      output_.replace(mark + 2, end - mark - 2, line);
      search = mark + 2 + line.size();
      break;
    }
  }
}

}  // namespace zefra::yaml
