// SPDX-License-Identifier: Apache-2.0
// The floor for one image inspection: connect, write the request, read to the end, print the
// body. No parser, no checks beyond the syscalls': what no client can beat.
//   engine_floor SOCKET_PATH TARGET       over a Unix socket
//   engine_floor IPV4:PORT TARGET         over TCP
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A Unix socket path holds a "/"; an address and port do not.
int connect_to(const std::string& where, std::string& host_header) {
  if (where.find('/') != std::string::npos) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, where.c_str(), sizeof(address.sun_path) - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
      return -1;
    return fd;
  }
  const size_t colon = where.rfind(':');
  if (colon == std::string::npos) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(std::atoi(where.c_str() + colon + 1)));
  if (inet_pton(AF_INET, where.substr(0, colon).c_str(), &address.sin_addr) != 1) return -1;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return -1;
  host_header = where;
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOCKET_PATH|IPV4:PORT TARGET\n", argv[0]);
    return 2;
  }
  std::string host;
  int fd = connect_to(argv[1], host);
  if (fd < 0) {
    std::perror("connect");
    return 1;
  }
  std::string request = std::string("GET ") + argv[2] + " HTTP/1.1\r\nHost: " + host +
                        "\r\nUser-Agent: floor\r\nConnection: close\r\n\r\n";
  if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    std::perror("write");
    return 1;
  }
  std::string response;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof(buffer))) > 0) response.append(buffer, n);
  size_t body = response.find("\r\n\r\n");
  if (body == std::string::npos) return 1;
  fwrite(response.data() + body + 4, 1, response.size() - body - 4, stdout);
  return 0;
}
