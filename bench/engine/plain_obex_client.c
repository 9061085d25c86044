/*
 * Sends one object to a peer over a serial device with blocking I/O. It makes a connect exchange,
 * splits the payload into request packets no larger than the size the peer announces, then
 * disconnects. Each step writes one whole packet and reads one whole answer, whose length is taken
 * from its bytes 1 and 2. The request and response buffers are static, so calls must not overlap.
 */
#include "plain_obex_client.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

/* Retries on EINTR and after short writes; returns -1 on any other error. */
static int write_all(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    p += w;
    n -= (size_t)w;
  }
  return 0;
}

/* End of file also fails, so a peer that closes mid-packet gives -1. */
static int read_all(int fd, unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    p += r;
    n -= (size_t)r;
  }
  return 0;
}

/* Reads one response packet into buf (65,536 bytes); returns its code or -1. */
static int read_response(int fd, unsigned char* buf, unsigned* length) {
  /* The big-endian length in bytes 1 and 2 includes the 3-byte head, so a value under 3 is
     rejected. At most 65,535, it fits the 65,536-byte buffer. */
  if (read_all(fd, buf, 3) != 0) return -1;
  *length = ((unsigned)buf[1] << 8) | buf[2];
  if (*length < 3) return -1;
  if (read_all(fd, buf + 3, *length - 3) != 0) return -1;
  return buf[0];
}

static int exchange(int fd, const unsigned char* request, size_t n, unsigned char* response, unsigned* length) {
  if (write_all(fd, request, n) != 0) return -1;
  return read_response(fd, response, length);
}

int plain_obex_put(const char* port, const char* name, const unsigned char* data, size_t size) {
  static unsigned char request[65536];
  static unsigned char response[65536];
  unsigned length = 0;
  int fd = open(port, O_RDWR | O_NOCTTY);
  if (fd < 0) {
    perror("plain_obex_put: open");
    return -1;
  }
  struct termios raw;
  /* Raw mode keeps the tty layer from altering bytes. If tcgetattr fails, the settings are left as
     they are. */
  if (tcgetattr(fd, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
  }

  const unsigned char connect[7] = {0x80, 0x00, 0x07, 0x10, 0x00, 0xFF, 0xFF};
  if (exchange(fd, connect, sizeof connect, response, &length) != 0xA0 || length < 7) {
    fprintf(stderr, "plain_obex_put: CONNECT refused\n");
    close(fd);
    return -1;
  }
  /* The peer's packet limit comes from bytes 5 and 6 of the connect answer. The length >= 7 check
     above ensures they were read. */
  size_t max_packet = ((size_t)response[5] << 8) | response[6];

  size_t name_length = strlen(name);
  /* Three bytes of head, plus two bytes per character including the final NUL. For example,
     "bench.txt" gives 3 + 2 * 10 = 23. */
  size_t name_header = 3 + 2 * (name_length + 1);
  size_t sent = 0;
  int first = 1;
  int code = 0;
  do {
    size_t at = 3;
    if (first) {
      request[at++] = 0x01;
      request[at++] = (unsigned char)(name_header >> 8);
      request[at++] = (unsigned char)name_header;
      for (size_t i = 0; i <= name_length; ++i) {
        request[at++] = 0;
        request[at++] = (unsigned char)name[i];
      }
    }
    /* The space left after the headers and the body header's own 3 bytes. In the first packet, at
       is 26 with a 23-byte name header, so a 1,024-byte limit leaves 995. */
    size_t room = max_packet - at - 3;
    size_t chunk = size - sent < room ? size - sent : room;
    /* A zero-byte object still goes out as one packet marked last. Only that packet expects the
       final success code; earlier packets expect the continue code. */
    int last = sent + chunk == size;
    request[at++] = last ? 0x49 : 0x48;
    request[at++] = (unsigned char)((chunk + 3) >> 8);
    request[at++] = (unsigned char)(chunk + 3);
    memcpy(request + at, data + sent, chunk);
    at += chunk;
    request[0] = last ? 0x82 : 0x02;
    request[1] = (unsigned char)(at >> 8);
    request[2] = (unsigned char)at;
    code = exchange(fd, request, at, response, &length);
    sent += chunk;
    first = 0;
    if (code != (last ? 0xA0 : 0x90)) {
      fprintf(stderr, "plain_obex_put: PUT answered 0x%02X\n", code);
      close(fd);
      return -1;
    }
  } while (sent < size);

  const unsigned char disconnect[3] = {0x81, 0x00, 0x03};
  code = exchange(fd, disconnect, sizeof disconnect, response, &length);
  close(fd);
  return code == 0xA0 ? 0 : -1;
}
