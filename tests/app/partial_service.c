/* A service library with GetObjectIF and PutObjectIF but no AbortIF. */
#include <stddef.h>

/* Default visibility keeps both entry points exported even when the library is built with hidden
   symbols. */
#define EXPORTED __attribute__((visibility("default")))

typedef struct NoticeWindow NoticeWindow;

/* Ignores every argument except lastError, which is cleared when given, and reports success with
   0. */
EXPORTED int GetObjectIF(NoticeWindow* hWnd, const char* port, int mode, const char* password, int kind,
                         const char* folder, int* lastError, int outlook) {
  (void)hWnd, (void)port, (void)mode, (void)password, (void)kind, (void)folder, (void)outlook;
  if (lastError != NULL) *lastError = 0;
  return 0;
}

/* Behaves the same as GetObjectIF: lastError is cleared when given and the result is 0. */
EXPORTED int PutObjectIF(NoticeWindow* hWnd, const char* port, int mode, const char* password, int kind,
                         const char* files, int* lastError) {
  (void)hWnd, (void)port, (void)mode, (void)password, (void)kind, (void)files;
  if (lastError != NULL) *lastError = 0;
  return 0;
}
