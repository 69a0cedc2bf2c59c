// The YAML reader's view of libyaml's parser: a pull stream of node events for the first document
// of a text, with aliases expanded (within a budget, so a small text cannot expand into a huge
// one), nesting bounded, and JSON string escapes that libyaml refuses (UTF-16 surrogate pairs)
// taken in. Errors carry the reader's "yaml: line N: ..." texts.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"

namespace zefra::yaml::detail {

// Collections nested deeper than this are refused rather than walked recursively.
inline constexpr int kMaxDepth = 1000;

enum class EventType { Scalar, SequenceStart, SequenceEnd, MappingStart, MappingEnd };

struct Event {
  EventType type = EventType::Scalar;
  std::string_view value;  // scalar text
  std::string_view tag;    // explicit tag in libyaml's expanded form ("tag:yaml.org,2002:str")
  bool plain = false;      // an untagged plain scalar: its value is resolved from its text
  std::size_t line = 0;    // 1-based line where the node starts
};

class EventStream {
 public:
  explicit EventStream(std::string_view text);
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Moves to the first document. Sets `found` false when the text holds none (empty text, only
  // comments).
  VoidResult begin_document(bool& found);

  // The next node event of the document. The texts it refers to stay valid until the next call.
  VoidResult next(Event& out);

  // Ends the document whose root node has been read completely. Later documents are ignored, but
  // what directly follows the first one must be well-formed, so trailing garbage is reported.
  VoidResult end_document();

 private:
  struct Stored {
    EventType type;
    std::string value;
    std::string tag;
    bool plain;
    std::size_t line;
  };
  struct Recording {
    std::string anchor;
    std::size_t begin;  // first event on the tape
    int depth;          // collection depth before the anchored node began
  };
  struct Parser;

  VoidResult pull_raw(Event& out, std::string_view& anchor, std::string_view& alias);
  VoidResult after_event(const Event& event, std::string_view anchor, bool replayed);
  Error syntax_error() const;

  std::string fixed_text_;  // the input with surrogate pairs rewritten, when it needed that
  std::unique_ptr<Parser> parser_;
  int depth_ = 0;

  // Events of anchored nodes, alias expansions included, kept for replaying at their aliases.
  std::deque<Stored> tape_;
  std::vector<Recording> recording_;
  std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>> anchors_;
  std::size_t replay_at_ = 0;
  std::size_t replay_end_ = 0;
  std::size_t parsed_events_ = 0;
  std::size_t replayed_events_ = 0;
};

// The short form of a tag for messages: "tag:yaml.org,2002:int" becomes "!!int".
std::string short_tag(std::string_view tag);

}  // namespace zefra::yaml::detail
