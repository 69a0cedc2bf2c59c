// SPDX-License-Identifier: Apache-2.0
// Errors are values: Result<T> holds a value or an Error with its message. The macros pass a
// failure on; value_or, and_then and transform combine results without an if per step.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "zefra/base/error/error.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"

using namespace zefra;

// A number from its whole text.
Result<int> parse_number(std::string_view text) {
  int number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (failure != std::errc() || end != text.data() + text.size()) {
    return make_error("not a number: " + std::string(text));
  }
  return number;
}

// A port number from its text, refusing what is out of range.
Result<int> parse_port(std::string_view text) {
  ZEFRA_ASSIGN_OR_RETURN(auto number, parse_number(text));
  if (number < 1 || number > 65535) return make_error("port out of range: " + std::string(text));
  return static_cast<int>(number);
}

// The name of the pod a text holds; ZEFRA_TRY passes DecodeInto's failure on as it is.
Result<std::string> pod_name(std::string_view data) {
  api::Pod pod;
  ZEFRA_TRY(api::Scheme().DecodeInto(data, runtime::Object::ref(pod)));
  return pod.TypeMeta.Name;
}

int main() {
  api::v1beta1::Register();

  for (std::string_view text : {"8080", "99999", "http"}) {
    // transform maps a value; an error passes through untouched.
    Result<std::string> address =
        parse_port(text).transform([](int port) { return "127.0.0.1:" + std::to_string(port); });
    if (address) {
      std::cout << text << " -> " << *address << '\n';
    } else {
      std::cout << text << " -> error: " << address.error() << '\n';
    }
  }

  // value_or: a fallback in place of the error.
  std::cout << "port or 80: " << parse_port("none").value_or(80) << '\n';

  // and_then chains a step that can fail itself.
  auto upper = [](std::string name) -> Result<std::string> {
    if (name.empty()) return make_error("the pod has no name");
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
  };
  for (std::string_view data : {R"({"kind": "Pod", "apiVersion": "v1beta1", "id": "web"})",
                                R"({"kind": "Pod", "apiVersion": "v1beta1"})",
                                R"({"kind": "Pod", "apiVersion": "v2"})"}) {
    Result<std::string> name = pod_name(data).and_then(upper);
    std::cout << (name ? *name : "error: " + name.error().message) << '\n';
  }
  return 0;
}
