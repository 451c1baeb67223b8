/* zelkamisdll: carries one JSON request to the payment terminal and its answer back.
 *
 * Texts are NUL-terminated 8-bit strings; the library never keeps a pointer to a
 * caller's text after a call returns, and every buffer belongs to the caller except
 * the version text of getVersion.
 *
 * Calls must not overlap: the library keeps its state in library-wide variables
 * without locks, so a caller issues one call at a time, from any one thread at a
 * time.
 *
 * Settings. The communication parameters live in one JSON object in the file
 * "zelkamissetting.json" in the settings directory (setPath; until then the
 * directory of the library's own file). Every setter and every doTransaction reads
 * the file again; nothing is cached between calls. Only when there is no such file
 * (the file or its directory does not exist) is "zelkamissetting.json" in the current
 * directory read instead; the library never writes that one. A settings file that
 * exists but cannot be opened or read counts as no settings, whatever the current
 * directory holds.
 * Keys:
 *   "mode"     "COM" and a port number (COM3), "ETH" or "BT": the link to the terminal
 *   "hostip"   dotted IPv4 address of the terminal ("ETH")
 *   "port"     TCP port of the terminal ("ETH"), a number
 *   "mac"      Bluetooth address "XX:XX:XX:XX:XX:XX" of the terminal ("BT")
 *   "device"   serial device to open for a COM mode instead of the one that stands
 *              for its port number (/dev/ttyUSB<n>, /dev/ttyACM<n>, /dev/ttyS<n>)
 *   "charset"  "gbk": the caller's request and answer are GB18030 text; otherwise UTF-8
 *   "timeout"  seconds for the connect and for the answer; 0, negative or missing
 *              means 60, more than 86400 (a day), however large, means 86400
 * A file or a document larger than ZELKAMIS_MAX_SETTINGS_BYTES, JSON nested deeper
 * than 64 levels, or anything but an object counts as no settings.
 *
 * Saving. A save replaces the file atomically where its folder is writable and
 * rewrites it in place where only the file is; the file keeps its mode and owner and
 * a symbolic link stays a link. A save that cannot happen (the file or, for a new
 * file, its folder is not writable) is reported and leaves the file unchanged.
 *
 * Notices. When the settings file cannot be opened, read or saved, the library
 * writes a notice to the log (when it is on) and one line
 * "zelkamisdll: <caption>: <text>" to the process's standard error; it never waits
 * for an answer.
 *
 * Log. While a log directory is set (setLogPath) every call appends entries to
 * "dllLog<yyyymmdd>.txt" there (in the system's temporary directory when that file
 * cannot be opened). A failure of the library itself (no memory, no thread for the
 * receive worker) is logged as "<export> failed inside the library: <reason>".
 *
 * Bluetooth. The platform's Bluetooth library (libbluetooth) is loaded only when a
 * "BT" link is opened; without it the library still loads and runs TCP and serial
 * links, and a "BT" link fails with ZELKAMIS_ERR_OPEN and a log entry.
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

/* Result codes: 0 and negative signed 32-bit values. Each export lists the ones it
 * can return. */
#define ZELKAMIS_OK 0
/* The settings file could not be loaded (nothing was changed), or setCOM got a name
 * that does not begin with "COM". Also a failure inside the library during a setter. */
#define ZELKAMIS_ERR_SETTINGS (-1)
/* A bad argument: initialization got no text, no JSON object, no usable "mode" or
 * "BT" without "mac"; doTransaction got no request, no result buffer or a request
 * longer than ZELKAMIS_MAX_REQUEST_BYTES. Also a failure inside initialization. */
#define ZELKAMIS_ERR_ARGUMENT (-2)
/* The link to the terminal could not be opened (serial port, TCP connection,
 * Bluetooth connection or library), or the settings name no link: "mode" is missing
 * or unknown, in which case no device at all is opened. Also a failure inside the
 * library during doTransaction. */
#define ZELKAMIS_ERR_OPEN (-3)
/* The frame could not be sent. */
#define ZELKAMIS_ERR_SEND (-4)
/* Nothing, or no more than five bytes, came from the terminal within the time-out. */
#define ZELKAMIS_ERR_RECEIVE (-5)
/* No settings document: the file is missing, unreadable, too large or not a JSON
 * object. The communication parameters must be set first. */
#define ZELKAMIS_ERR_NOT_CONFIGURED (-6)
/* The handshake failed in all three attempts: the answers were too short, not valid
 * frames, or not "{00}". */
#define ZELKAMIS_ERR_HANDSHAKE (-7)
/* The terminal's answer to the request is not a valid frame. */
#define ZELKAMIS_ERR_FRAME (-8)
/* Never returned by the library: callers report a library they could not load with it. */
#define ZELKAMIS_ERR_NOT_LOADED (-9)
/* The settings file could not be written (neither replaced beside it nor rewritten in
 * place); it is unchanged, and nothing was written anywhere else. */
#define ZELKAMIS_ERR_NOT_SAVED (-10)
/* The settings would exceed ZELKAMIS_MAX_SETTINGS_BYTES; the file is unchanged. */
#define ZELKAMIS_ERR_SETTINGS_TOO_LARGE (-11)

/* The largest settings file the library reads or writes, in bytes, its compact
 * form's line feed included. */
#define ZELKAMIS_MAX_SETTINGS_BYTES 65536

/* The longest request doTransaction sends, in bytes of UTF-8 after any conversion;
 * a longer one gives ZELKAMIS_ERR_ARGUMENT before the terminal is contacted. */
#define ZELKAMIS_MAX_REQUEST_BYTES 4091
/* The longest answer a terminal can hand back, in bytes of UTF-8. */
#define ZELKAMIS_MAX_ANSWER_BYTES 6139
/* The bytes a caller must provide for the result of doTransaction: the longest
 * answer converted to GB18030 (at most twice its UTF-8 length) plus the NUL. A
 * smaller buffer can be overrun: 4096 bytes, for example, take an answer of at most
 * 4095 bytes, and a terminal may send 6139. */
#define ZELKAMIS_RESULT_CAPACITY (2 * (ZELKAMIS_MAX_ANSWER_BYTES + 1))

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, "major.minor.build.revision", and logs it.
 * Returns: a pointer to the library's own text, the same on every call; the caller
 * neither changes nor frees it. */
ZELKAMIS_API(const char*) getVersion(void);

/* Sets two directories at once.
 * dllDir: in, the library directory; null or empty keeps the old one. It only names
 *         the library's folder and changes nothing else.
 * logDir: in, acts as setLogPath.
 * Returns nothing. */
ZELKAMIS_API(void) setDllPath(const char* dllDir, const char* logDir);

/* Sets the directory that holds "zelkamissetting.json" (and the library directory).
 * dir: in; null or empty changes nothing.
 * Returns nothing; the directory is only used by the next call that needs the
 * settings. */
ZELKAMIS_API(void) setPath(const char* dir);

/* Switches the log on into dir, or off.
 * dir: in; null or empty switches the log off, so that no log
 *      file is written at all.
 * Returns nothing. */
ZELKAMIS_API(void) setLogPath(const char* dir);

/* Checks the communication parameters and stores them as the whole settings file,
 * which it creates where needed. No terminal is contacted.
 * json: in, a JSON object (comments allowed) whose "mode" begins with "COM", "ETH"
 *       or "BT"; "BT" needs a non-empty "mac". Other keys are stored as they are.
 * Returns: ZELKAMIS_OK; ZELKAMIS_ERR_ARGUMENT (nothing written);
 *          ZELKAMIS_ERR_NOT_SAVED or ZELKAMIS_ERR_SETTINGS_TOO_LARGE (file unchanged). */
ZELKAMIS_API(int) initialization(const char* json);

/* One complete transaction: loads the settings, opens the link, runs the handshake
 * (up to three attempts, 2 seconds each), sends the request, receives and checks the
 * answer, closes the link on every path and hands the answer back. Every attempt
 * opens the link afresh. It takes at most three handshake attempts plus the
 * "timeout" for the connect and for the answer (a Bluetooth connect takes as long
 * as the platform allows).
 * request: in, the JSON request, GB18030 when "charset" is "gbk", otherwise UTF-8;
 *          at most ZELKAMIS_MAX_REQUEST_BYTES bytes once in UTF-8.
 * result:  out, a buffer of ZELKAMIS_RESULT_CAPACITY bytes owned by the caller; on
 *          ZELKAMIS_OK it holds the answer and a NUL, in the caller's character set.
 *          On any other result it is not written.
 * Returns: ZELKAMIS_OK; ZELKAMIS_ERR_NOT_CONFIGURED (checked before the arguments);
 *          ZELKAMIS_ERR_ARGUMENT; ZELKAMIS_ERR_OPEN, ZELKAMIS_ERR_SEND,
 *          ZELKAMIS_ERR_RECEIVE (of the handshake's last attempt, or of the request);
 *          ZELKAMIS_ERR_HANDSHAKE; ZELKAMIS_ERR_FRAME. */
ZELKAMIS_API(int) doTransaction(const char* request, char* result);
/* The same entry point as doTransaction under another name. */
ZELKAMIS_API(int) doBusiness(const char* request, char* result);

/* The setters change one part of the loaded settings document and keep all other
 * keys. They never start a document of their own: without a loadable one (see
 * Settings) they return ZELKAMIS_ERR_SETTINGS and write nothing. Each saves the whole
 * document into the settings directory and returns the result of that save:
 * ZELKAMIS_OK, ZELKAMIS_ERR_NOT_SAVED or ZELKAMIS_ERR_SETTINGS_TOO_LARGE, with the
 * file unchanged on failure. A document read from the current directory (there was no
 * settings file) is thus saved as a new settings file in the settings directory; the
 * current directory's file stays as it was. A null text argument is stored as the
 * empty text. */

/* "mode" := comName, which must begin with "COM" (COM3, COM12); the port number is
 * only read when a transaction runs.
 * Returns: ZELKAMIS_ERR_SETTINGS also for a name without "COM" (nothing written). */
ZELKAMIS_API(int) setCOM(const char* comName);
/* "mode" := "ETH", "hostip" := host (a dotted IPv4 address), "port" := port (a number). */
ZELKAMIS_API(int) setEthernet(const char* host, int port);
/* "mode" := "BT", "mac" := mac ("XX:XX:XX:XX:XX:XX"). */
ZELKAMIS_API(int) setBluetooth(const char* mac);
/* "charset" := charset ("gbk" for GB18030 callers, anything else for UTF-8). */
ZELKAMIS_API(int) setCharset(const char* charset);
/* "timeout" := seconds, stored as a number (see "timeout" above for its meaning). */
ZELKAMIS_API(int) setTimeout(int seconds);
/* key := value, stored as a JSON string; a null key is the empty key. */
ZELKAMIS_API(int) setOther(const char* key, const char* value);

#ifdef __cplusplus
}
#endif

#endif
