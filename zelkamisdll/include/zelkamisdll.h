/* zelkamisdll: carries one JSON request to the payment terminal and its answer back.
 *
 * Texts are NUL-terminated 8-bit strings. Calls must not overlap: issue one call
 * at a time. The settings live in "zelkamissetting.json" (see setPath); every
 * call re-reads that file.
 */
#ifndef ZELKAMISDLL_H
#define ZELKAMISDLL_H

/* ZELKAMIS_API(type) declares an export returning type. On Windows the exports use
 * the standard calling convention (the callee removes the arguments), ZELKAMIS_CALL,
 * which a caller also needs for pointers to them; elsewhere they are plain C with
 * default visibility. */
#if defined(_WIN32)
#define ZELKAMIS_CALL __stdcall
#if defined(ZELKAMISDLL_BUILDING)
#define ZELKAMIS_API(type) __declspec(dllexport) type ZELKAMIS_CALL
#else
#define ZELKAMIS_API(type) __declspec(dllimport) type ZELKAMIS_CALL
#endif
#else
#define ZELKAMIS_CALL
#define ZELKAMIS_API(type) __attribute__((visibility("default"))) type ZELKAMIS_CALL
#endif

/* Result codes. */
#define ZELKAMIS_OK 0
#define ZELKAMIS_ERR_SETTINGS (-1) /* settings not loaded, or setCOM name not COMn */
#define ZELKAMIS_ERR_ARGUMENT (-2) /* bad argument or request too long */
#define ZELKAMIS_ERR_OPEN (-3) /* link to the terminal not opened */
#define ZELKAMIS_ERR_SEND (-4) /* frame not sent */
#define ZELKAMIS_ERR_RECEIVE (-5) /* nothing (or at most five bytes) received in time */
#define ZELKAMIS_ERR_NOT_CONFIGURED (-6) /* no settings document */
#define ZELKAMIS_ERR_HANDSHAKE (-7) /* three handshake attempts failed */
#define ZELKAMIS_ERR_FRAME (-8) /* the answer is not a valid frame */
/* -9 is not used: callers report a library they could not load with it. */
#define ZELKAMIS_ERR_NOT_SAVED (-10) /* the settings file could not be written; it is unchanged */
#define ZELKAMIS_ERR_SETTINGS_TOO_LARGE (-11) /* the settings would exceed ZELKAMIS_MAX_SETTINGS_BYTES */

/* The largest settings file the library reads or writes, in bytes. */
#define ZELKAMIS_MAX_SETTINGS_BYTES 65536

/* The longest request doTransaction sends, in bytes of UTF-8 after any conversion;
 * a longer one gives ZELKAMIS_ERR_ARGUMENT before the terminal is contacted. */
#define ZELKAMIS_MAX_REQUEST_BYTES 4091
/* The longest answer a terminal can hand back, in bytes of UTF-8. */
#define ZELKAMIS_MAX_ANSWER_BYTES 6139
/* The bytes a caller must provide for the result of doTransaction: the longest
 * answer converted to GB18030 (at most twice its UTF-8 length) plus the NUL. */
#define ZELKAMIS_RESULT_CAPACITY (2 * (ZELKAMIS_MAX_ANSWER_BYTES + 1))

#ifdef __cplusplus
extern "C" {
#endif

/* "major.minor.build.revision"; the pointer is the same on every call. */
ZELKAMIS_API(const char*) getVersion(void);
/* A non-empty dllDir is kept as the library directory; logDir acts as setLogPath. */
ZELKAMIS_API(void) setDllPath(const char* dllDir, const char* logDir);
/* Directory that holds "zelkamissetting.json"; empty keeps the library's own. */
ZELKAMIS_API(void) setPath(const char* dir);
/* Directory for the daily log "dllLog<yyyymmdd>.txt"; empty switches logging off. */
ZELKAMIS_API(void) setLogPath(const char* dir);

/* Stores a whole settings document ("mode" COMn, ETH or BT; "hostip", "port",
 * "mac", "charset", "timeout"). Returns 0 or ZELKAMIS_ERR_ARGUMENT. */
ZELKAMIS_API(int) initialization(const char* json);
/* One transaction. result must hold ZELKAMIS_RESULT_CAPACITY bytes; it is written
 * only when 0 is returned. doBusiness is the same entry point. */
ZELKAMIS_API(int) doTransaction(const char* request, char* result);
ZELKAMIS_API(int) doBusiness(const char* request, char* result);

/* Setters change one part of an existing settings file and never create it:
 * 0, or ZELKAMIS_ERR_SETTINGS when the file cannot be loaded. */
ZELKAMIS_API(int) setCOM(const char* comName);
ZELKAMIS_API(int) setEthernet(const char* host, int port);
ZELKAMIS_API(int) setBluetooth(const char* mac);
ZELKAMIS_API(int) setCharset(const char* charset);
ZELKAMIS_API(int) setTimeout(int seconds);
ZELKAMIS_API(int) setOther(const char* key, const char* value);

#ifdef __cplusplus
}
#endif

#endif
