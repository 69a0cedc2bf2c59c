// SPDX-License-Identifier: Apache-2.0
// The form the writer asks libyaml for when it writes a text: double-quoted when the text would
// read back as something else (in a key's place, the merge key too), a literal block when it holds
// line feeds (never for keys), plain otherwise; and how libyaml may fold it.
#pragma once

#include <yaml.h>

#include <string_view>

#include "zefra/base/yaml/internal/emitter.h"

namespace zefra::yaml {

struct TextForm {
  yaml_scalar_style_t style = YAML_PLAIN_SCALAR_STYLE;
  Emitter::Fold fold = Emitter::Fold::None;
};

// For valid UTF-8 text; `tag` is the full tag the text is written with, or nullptr.
TextForm text_form(std::string_view text, const char* tag, bool key);

}  // namespace zefra::yaml
