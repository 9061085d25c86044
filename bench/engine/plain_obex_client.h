/* A minimal plain C OBEX client: the reference the engine's PUT is measured
 * against. Blocking reads and writes, no threads, no authentication. */
#ifndef TIDEWELL_BENCH_PLAIN_OBEX_CLIENT_H
#define TIDEWELL_BENCH_PLAIN_OBEX_CLIENT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* CONNECT, PUT `size` bytes as object `name` (ASCII), DISCONNECT.
 * Returns 0, or -1 on any failure (with a reason on stderr). */
int plain_obex_put(const char* port, const char* name, const unsigned char* data, size_t size);

#ifdef __cplusplus
}
#endif

#endif
