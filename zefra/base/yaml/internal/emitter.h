// SPDX-License-Identifier: Apache-2.0
// A thin layer over libyaml's emitter with the writer's fixed settings (width 80, indentation 2,
// non-ASCII escaped, line feed breaks, no document markers), writing into memory.
//
// It also keeps long explicit keys ("? key") on one line: libyaml folds them like values, so
// while it processes such a key the line width is lifted. libyaml holds events back while it
// looks ahead after a collection start; a copy of that queue tells which events the next call
// processes. When a foldable value is processed in the same call (a long first key of a mapping
// followed by a long value), the width stays and the key's folds are joined in the text
// afterwards, by matching the key's one-line form.
#pragma once

#include <yaml.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"

namespace zefra::yaml {

inline constexpr const char* kBinaryTag = "tag:yaml.org,2002:binary";

class Emitter {
 public:
  // How a scalar may be affected by line folding.
  enum class Fold : std::uint8_t {
    None,         // cannot fold: no space, or a key libyaml keeps on one line anyway
    Value,        // a value with spaces, which folds at the preferred width
    ExplicitKey,  // a long key with spaces, which must stay on one line
  };

  Emitter();
  ~Emitter();
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  // Each fails with "YAML error: " and libyaml's description of the failure.
  VoidResult begin();  // stream and implicit document start
  // `tag` is a full tag ("tag:yaml.org,2002:binary") or nullptr for an untagged scalar.
  VoidResult scalar(std::string_view text, const char* tag, yaml_scalar_style_t style, Fold fold);
  VoidResult mapping_start(const char* tag, bool flow);
  VoidResult mapping_end();
  VoidResult sequence_start(const char* tag, bool flow);
  VoidResult sequence_end();
  VoidResult end();  // implicit document end and stream end

  // The text written so far (complete after end()).
  std::string& output() { return output_; }

 private:
  struct Queued {
    yaml_event_type_t type;
    Fold fold;
  };
  // A long key waiting in libyaml's queue, kept so that its folds can be found and joined.
  struct ExplicitKey {
    std::string text;
    std::string tag;
    yaml_scalar_style_t style;
  };

  // The error for a call of libyaml that has just failed.
  Error failure() const;
  // Hands event_ to libyaml, which takes it even on failure.
  VoidResult emit(Fold fold, const ExplicitKey* key = nullptr);
  bool needs_lookahead(std::size_t from) const;
  void unfold_explicit_keys(std::size_t from, const std::vector<ExplicitKey>& keys);

  yaml_emitter_t emitter_;
  yaml_event_t event_;
  std::string output_;
  std::vector<Queued> queued_;              // libyaml's pending events, oldest first
  std::vector<ExplicitKey> explicit_keys_;  // the ExplicitKey events among queued_, in order
};

}  // namespace zefra::yaml
