// SPDX-License-Identifier: Apache-2.0
// The events of a text that is not taken as JSON, read once by libyaml as the reader would and
// kept with what that reading met, so that each later reading replays them. Internal to the
// reader.
#pragma once

#include <string_view>

#include "zefra/base/yaml/internal/kept_replay.h"

namespace zefra::yaml::detail {

class RecordedEvents : public KeptEvents {
 public:
  // Reads the text with libyaml and keeps its events, texts and outcome. False when they do not
  // fit the compact form (more than 4 GiB of texts after aliases are expanded); the events are
  // then unusable.
  bool record(std::string_view text);
};

}  // namespace zefra::yaml::detail
