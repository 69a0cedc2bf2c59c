// SPDX-License-Identifier: Apache-2.0
// Texts written by the YAML writer and read back through libyaml's parser must come back as the
// same scalars: the input is split on NUL bytes into texts, written once as a sequence and once as
// a mapping (text i as key, text i+1 as its value). Every text must come back unchanged (binary
// ones through their base64 form), through libyaml and through this library's reader; a plain
// untagged scalar must resolve as text, and the document must parse.
#include <yaml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/yaml/internal/resolve.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/writer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string decode_base64(std::string_view in) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : in) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (v < 0) continue;  // line breaks and padding
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

// The scalars of the document in order, with binary ones decoded.
std::vector<std::string> read_scalars(const std::string& text) {
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  std::vector<std::string> scalars;
  bool done = false;
  while (!done) {
    yaml_event_t event;
    check(yaml_parser_parse(&parser, &event) != 0);
    if (event.type == YAML_SCALAR_EVENT) {
      std::string value(reinterpret_cast<const char*>(event.data.scalar.value),
                        event.data.scalar.length);
      const char* tag = reinterpret_cast<const char*>(event.data.scalar.tag);
      if (tag != nullptr) {
        check(std::string_view(tag) == "tag:yaml.org,2002:binary");
        value = decode_base64(value);
      } else if (event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE) {
        check(zefra::yaml::resolve_plain(value).kind == zefra::yaml::Resolved::String);
      }
      scalars.push_back(std::move(value));
    }
    done = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  return scalars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  for (std::size_t start = 0;;) {
    const auto end = input.find('\0', start);
    texts.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  zefra::reflect::List<std::string> list = texts;
  auto listed = zefra::yaml::marshal(list);
  check(listed.ok());
  check(read_scalars(*listed) == texts);

  std::map<std::string, std::string> entries;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) entries[texts[i]] = texts[i + 1];
  if (entries.empty()) return 0;
  zefra::reflect::Map<std::string, std::string> map = entries;
  auto mapped = zefra::yaml::marshal(map);
  check(mapped.ok());
  const std::vector<std::string> scalars = read_scalars(*mapped);
  check(scalars.size() == entries.size() * 2);
  std::map<std::string, std::string> back;
  for (std::size_t i = 0; i + 1 < scalars.size(); i += 2) back[scalars[i]] = scalars[i + 1];
  check(back == entries);

  // This library's reader, which takes a plain "<<" key for a merge, reads both back too.
  zefra::reflect::List<std::string> read_list;
  check(zefra::yaml::unmarshal(*listed, read_list).ok() && read_list == list);
  zefra::reflect::Map<std::string, std::string> read_map;
  check(zefra::yaml::unmarshal(*mapped, read_map).ok() && read_map == map);
  return 0;
}
