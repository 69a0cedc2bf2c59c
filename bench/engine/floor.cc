// SPDX-License-Identifier: Apache-2.0
// The floor for one image inspection over a Unix socket: connect, write the request, read to the
// end, print the body. No parser, no checks beyond the syscalls': what no client can beat.
//   engine_floor SOCKET_PATH TARGET
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOCKET_PATH TARGET\n", argv[0]);
    return 2;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, argv[1], sizeof(address.sun_path) - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    std::perror("connect");
    return 1;
  }
  std::string request = std::string("GET ") + argv[2] +
                        " HTTP/1.1\r\nHost: \r\nUser-Agent: floor\r\nConnection: close\r\n\r\n";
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
