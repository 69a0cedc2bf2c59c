#include "zefra/contrib/zefra/manifest.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <tuple>
#include <utility>

#include <locale.h>
#include <wctype.h>

#include "zefra/base/strconv/strconv.h"

namespace zefra::cmd {

namespace v1beta1 = api::v1beta1;

std::string parseDockerImage(std::string_view imageName) {
  std::size_t slash = imageName.rfind('/');
  return std::string(slash == std::string_view::npos ? imageName : imageName.substr(slash + 1));
}

namespace {

// A port key split as users read it: "8080/tcp/extra" is port 8080, protocol tcp.
struct PortKey {
  std::string_view key;
  std::string_view port;
  std::string_view protocol;
  std::int64_t number = 0;
};

PortKey split_port_key(std::string_view key) {
  PortKey split{key, key, "tcp"};
  if (std::size_t slash = key.find('/'); slash != std::string_view::npos) {
    split.port = key.substr(0, slash);
    std::string_view rest = key.substr(slash + 1);
    split.protocol = rest.substr(0, rest.find('/'));
  }
  return split;
}

// The C library's case tables under a UTF-8 character type. C.UTF-8 is built into the C library
// (and shipped by Debian's libc before that), so it is present on every machine; were it missing,
// the plain C locale would upper-case ASCII letters only.
locale_t utf8_ctype() {
  static const locale_t locale = [] {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return utf8 ? utf8 : newlocale(LC_CTYPE_MASK, "C", locale_t{});
  }();
  return locale;
}

// Every letter to its simple upper case (one code point for one: a letter without a
// one-character upper case, such as "ß", stays). Bytes that are not valid UTF-8 stay as they are.
std::string to_upper(std::string_view text) {
  const locale_t locale = utf8_ctype();
  // The multibyte conversions read the calling thread's locale only; it is switched for this
  // call alone, so no other output of the process sees it.
  const locale_t previous = uselocale(locale);
  std::string upper;
  upper.reserve(text.size());
  std::mbstate_t state{};
  for (std::size_t pos = 0; pos < text.size();) {
    wchar_t rune = 0;
    std::size_t length = std::mbrtowc(&rune, text.data() + pos, text.size() - pos, &state);
    // The C library also decodes forms beyond U+10FFFF, which UTF-8 does not have.
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
        static_cast<std::uint32_t>(rune) > 0x10FFFF) {
      upper.push_back(text[pos++]);
      state = std::mbstate_t{};
      continue;
    }
    if (length == 0) length = 1;  // a NUL byte
    const wint_t mapped = towupper_l(static_cast<wint_t>(rune), locale);
    if (mapped == static_cast<wint_t>(rune)) {
      upper.append(text.substr(pos, length));
    } else {
      char bytes[MB_LEN_MAX];
      std::mbstate_t out_state{};
      upper.append(bytes, std::wcrtomb(bytes, static_cast<wchar_t>(mapped), &out_state));
    }
    pos += length;
  }
  uselocale(previous);
  return upper;
}

}  // namespace

Result<v1beta1::Container> assemble_container(std::string_view imageName, std::string_view baseName,
                                              const ExposedPorts& ports) {
  v1beta1::Container container;
  container.Name = std::string(baseName);
  container.Image = std::string(imageName);

  std::vector<PortKey> keys;
  keys.reserve(ports.size());
  for (const std::string& key : ports) {
    PortKey split = split_port_key(key);
    auto number = strconv::parse_int(split.port);
    if (!number) {
      return Error{"failed to parse port " + strconv::quote(split.port) + ": " +
                   number.error().message};
    }
    split.number = *number;
    keys.push_back(split);
  }
  // The same image gives the same bytes on every run: ports in numeric order, then by protocol,
  // then by the whole key ("80/udp" before "8080/tcp" before "9000/tcp").
  std::sort(keys.begin(), keys.end(), [](const PortKey& a, const PortKey& b) {
    return std::tie(a.number, a.protocol, a.key) < std::tie(b.number, b.protocol, b.key);
  });

  for (const PortKey& key : keys) {
    v1beta1::Port port;
    port.Name = container.Name + "-" + std::string(key.protocol) + "-" + std::string(key.port);
    port.ContainerPort = key.number;
    port.Protocol = to_upper(key.protocol);
    if (!container.Ports) container.Ports.emplace();
    container.Ports->push_back(std::move(port));
  }
  return container;
}

v1beta1::ContainerManifest assemble_manifest(std::string_view podName,
                                             std::vector<v1beta1::Container> containers) {
  v1beta1::ContainerManifest manifest;
  manifest.Version = "v1beta1";
  manifest.ID = std::string(podName) + "-pod";
  manifest.Containers = std::move(containers);
  manifest.RestartPolicy.Always = std::make_shared<v1beta1::RestartPolicyAlways>();
  return manifest;
}

}  // namespace zefra::cmd
