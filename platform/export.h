/* Marks the few functions a shared library exports; everything else is hidden.
 * C-compatible: the libraries' public headers use it too. */
#ifndef TIDEWELL_PLATFORM_EXPORT_H
#define TIDEWELL_PLATFORM_EXPORT_H

#if defined(__GNUC__)
#define TIDEWELL_VISIBLE __attribute__((visibility("default")))
#else
#define TIDEWELL_VISIBLE
#endif

#ifdef __cplusplus
#define TIDEWELL_EXPORT extern "C" TIDEWELL_VISIBLE
#endif

#endif
