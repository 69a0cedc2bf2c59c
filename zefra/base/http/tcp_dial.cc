// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/tcp_dial.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "zefra/base/http/url_parts.h"
#include "zefra/base/io/errno_text.h"
#include "zefra/base/strconv/internal/ascii.h"

namespace zefra::http {
namespace {

// Frees the resolver's list however the dial ends.
struct AddressList {
  addrinfo* head = nullptr;
  AddressList() = default;
  AddressList(const AddressList&) = delete;
  AddressList& operator=(const AddressList&) = delete;
  ~AddressList() {
    if (head != nullptr) ::freeaddrinfo(head);
  }
};

// "localhost", "LOCALHOST.", "api.localhost": names that mean this machine by definition.
bool is_localhost(std::string_view host) {
  std::string name = strconv::ascii_lower(host);
  if (name.ends_with('.')) name.pop_back();
  return name == "localhost" || name.ends_with(".localhost");
}

// The URL escapes the "%" of an IPv6 zone; the resolver wants it raw.
std::string resolver_name(std::string_view host) {
  std::string name(host);
  if (size_t zone = name.find("%25"); zone != std::string::npos) name.erase(zone + 1, 2);
  return name;
}

// connect(), waiting out a signal: once interrupted, the attempt goes on in the background and its
// end is seen through poll and SO_ERROR, not by calling connect again.
int connect_once(int fd, const sockaddr* address, socklen_t length) {
  if (::connect(fd, address, length) == 0) return 0;
  if (errno != EINTR) return errno;
  pollfd p{fd, POLLOUT, 0};
  while (::poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  int error = 0;
  socklen_t size = sizeof(error);
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

struct Attempts {
  bool refused = false;
  int last_error = 0;
};

// Tries one address; the socket on success, -1 with the cause noted otherwise.
int try_address(const sockaddr* address, socklen_t length, Attempts& attempts) {
  int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    attempts.last_error = errno;
    return -1;
  }
  const int error = connect_once(fd, address, length);
  if (error == 0) return fd;
  ::close(fd);
  attempts.last_error = error;
  attempts.refused = attempts.refused || error == ECONNREFUSED;
  return -1;
}

Error connect_error(std::string_view host, std::string_view port, const Attempts& attempts) {
  // A refusal anywhere means a machine answered and nothing listened: the case users must tell
  // from the others, whatever the other addresses said.
  if (attempts.refused) {
    Error refused = make_error("connection refused");
    refused.code = ECONNREFUSED;
    return refused;
  }
  Error error = make_error("Failed to connect to " + std::string(host) + " port " +
                           std::string(port) + ": " + io::errno_description(attempts.last_error));
  error.code = attempts.last_error;
  return error;
}

Result<int> dial_localhost(std::string_view host, uint16_t port) {
  Attempts attempts;
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(port);
  v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int fd = try_address(reinterpret_cast<const sockaddr*>(&v4), sizeof(v4), attempts);
  if (fd >= 0) return fd;
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(port);
  v6.sin6_addr = in6addr_loopback;
  fd = try_address(reinterpret_cast<const sockaddr*>(&v6), sizeof(v6), attempts);
  if (fd >= 0) return fd;
  return connect_error(host, std::to_string(port), attempts);
}

}  // namespace

Result<int> dial_tcp(std::string_view host, std::string_view port, std::string_view role) {
  const std::optional<uint16_t> number = port_number(port);
  if (!number) return make_error("Port number was not a decimal number between 0 and 65535");
  if (is_localhost(host)) return dial_localhost(host, *number);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV;
  AddressList addresses;
  const std::string name = resolver_name(host);
  const std::string service(port);
  if (::getaddrinfo(name.c_str(), service.c_str(), &hints, &addresses.head) != 0 ||
      addresses.head == nullptr) {
    return make_error("Could not resolve " + std::string(role) + ": " + std::string(host));
  }
  Attempts attempts;
  for (const addrinfo* a = addresses.head; a != nullptr; a = a->ai_next) {
    int fd = try_address(a->ai_addr, a->ai_addrlen, attempts);
    if (fd >= 0) return fd;
  }
  return connect_error(host, port, attempts);
}

}  // namespace zefra::http
