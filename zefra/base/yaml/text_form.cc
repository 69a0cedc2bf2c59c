// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/text_form.h"

#include "zefra/base/yaml/internal/resolve.h"

namespace zefra::yaml {
namespace {

constexpr std::string_view kYamlTagPrefix = "tag:yaml.org,2002:";

// Whether the text, written plain in a key's place or a value's, reads back as something else.
bool reads_as_other_type(std::string_view text, bool key) {
  if (key && text == kMergeKey) return true;
  if (resolve_plain(text).kind != Resolved::String) return true;
  if (text.empty()) return false;
  const char c = text[0];
  const bool numeric_start = (c >= '0' && c <= '9') || c == '+' || c == '-';
  return numeric_start && text.find(':') != std::string_view::npos && matches_base60(text);
}

// libyaml writes a key in the explicit "? " form, where it may fold, when the key with its tag
// is longer than 128 bytes or holds a line break.
bool is_explicit_key(std::string_view text, const char* tag) {
  std::size_t length = text.size();
  if (tag != nullptr) {
    const std::string_view t(tag);
    length += t.substr(0, kYamlTagPrefix.size()) == kYamlTagPrefix
                  ? 2 + t.size() - kYamlTagPrefix.size()
                  : t.size();
  }
  if (length > 128) return true;
  for (std::string_view brk : {"\n", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    if (text.find(brk) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

TextForm text_form(std::string_view text, const char* tag, bool key) {
  TextForm form;
  const bool has_break = text.find('\n') != std::string_view::npos;
  if (tag == nullptr && reads_as_other_type(text, key)) {
    form.style = YAML_DOUBLE_QUOTED_SCALAR_STYLE;
  } else if (has_break) {
    // A key with a line feed is written on one line, escaped.
    form.style = key ? YAML_DOUBLE_QUOTED_SCALAR_STYLE : YAML_LITERAL_SCALAR_STYLE;
  }
  if (text.find(' ') != std::string_view::npos) {
    if (!key) {
      form.fold = Emitter::Fold::Value;
    } else if (is_explicit_key(text, tag)) {
      form.fold = Emitter::Fold::ExplicitKey;
    }
  }
  return form;
}

}  // namespace zefra::yaml
