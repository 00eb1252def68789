// The headless driver of the end-to-end tests. Under SDL's dummy video driver it feeds the
// message loop from a script of timed events, writes chosen presented frames as PPM files and
// keeps a trace of what the program did. Everything is configured by environment variables
// (tests/support/prog_run.h describes them); with none set it does nothing.
#include "platform/plat.h"
#include "platform/plat_local.h"
#include <SDL.h>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// "<paint> verb args" runs at that paint; "@key=value[+n] verb args" runs n paints after the
// trace key first took the value (see PlatTrace).
struct ScriptCmd {
    // With waitKey set this is not a paint number but the offset n, which PlatHeadlessPump adds to
    // the paint at which the key first took waitValue.
    uint32_t paint;
    std::string verb;
    std::vector<std::string> args;
    int line;
    std::string waitKey;          // empty: plain paint number
    int waitValue;
};

// Commands stay in file order and run strictly in that order: sScriptPos is the next one, and a
// command that is not yet due holds back those after it, even ones with a smaller paint number.
std::vector<ScriptCmd> sScript;
size_t      sScriptPos;
FILE*       sTrace;
std::string sFramesDir;
std::string sFramesWhich;          // "all", "last", or a comma list of present numbers
std::string sShotNext;             // file for the next presented frame
uint32_t    sPresents;
int         sAnswer;               // 0: the box's own default
uint32_t    sStartTick;
// 0 means no limit.
uint32_t    sTimeoutMs = 60000;
int         sTimedOut;
uint32_t    sTimedOutAt;         // the tick the close was asked for
// Pointer position last sent by SendMove. It gives the relative motion of the next move and the
// default position of button commands that name none.
int         sMouseX, sMouseY;
uint16_t    sMods;

// The value a key has now, so that PlatTrace writes a line only when it changes. sTraceSeen keeps
// the history instead.
struct TraceKey { std::string key; int value; };
std::vector<TraceKey> sTraceKeys;
// First paint at which each key took each value it had.
struct TraceSeen { std::string key; int value; uint32_t paint; };
std::vector<TraceSeen> sTraceSeen;

// Returns 1 and sets *paint when the pair was recorded; otherwise returns 0 and leaves *paint
// unset, so callers must test the result before reading it.
int SeenAt(const std::string& key, int value, uint32_t* paint) {
    for (const TraceSeen& t : sTraceSeen)
        if (t.key == key && t.value == value) { *paint = t.paint; return 1; }
    return 0;
}

// Turns each usable line into one ScriptCmd. Text from '#' on is cut, also inside arguments, and a
// line with fewer than two words is skipped silently. A bad time word drops only its own line,
// with a message on stderr.
void LoadScript(const char* path) {
    FILE* f = fopen(path, "r");
    if (!f) {
        fprintf(stderr, "velmora: headless script %s cannot be read\n", path);
        return;
    }
    char line[1024];
    int no = 0;
    while (fgets(line, sizeof line, f)) {
        no++;
        char* hash = strchr(line, '#');
        if (hash) *hash = 0;
        std::vector<std::string> words;
        char* save = nullptr;
        for (char* w = strtok_r(line, " \t\r\n", &save); w; w = strtok_r(nullptr, " \t\r\n", &save)) words.push_back(w);
        if (words.size() < 2) continue;
        ScriptCmd c{0, words[1], {words.begin() + 2, words.end()}, no, "", 0};
        const std::string& when = words[0];
        char* end = nullptr;
        if (when[0] == '@') {
            size_t eq = when.find('=');
            // The key needs at least one character: "@=5" has its '=' at index 1 and is refused.
            if (eq == std::string::npos || eq < 2) {
                fprintf(stderr, "velmora: headless script line %d: bad condition %s\n", no, when.c_str());
                continue;
            }
            c.waitKey = when.substr(1, eq - 1);
            c.waitValue = int(strtol(when.c_str() + eq + 1, &end, 10));
            // "@level=3+10" gives waitKey "level", waitValue 3 and paint 10. Without the '+' part
            // the offset is 0 and the command is due at the very paint the value was first seen.
            c.paint = (end && *end == '+') ? uint32_t(strtoul(end + 1, &end, 10)) : 0;
        } else {
            c.paint = uint32_t(strtoul(when.c_str(), &end, 10));
        }
        // Parsing must have used up the whole word, in both forms: "12x" leaves end at 'x' and the
        // line is refused.
        if (!end || *end) {
            fprintf(stderr, "velmora: headless script line %d: bad paint number %s\n", no, when.c_str());
            continue;
        }
        sScript.push_back(c);
    }
    fclose(f);
}

uint32_t WindowId() {
    SDL_Window* w = PlatSdlWindow();
    return w ? SDL_GetWindowID(w) : 0;
}

// A number in range wins over a name, so "4" is scan code 4, the A key, and not the digit key 4.
// Script words are split at blanks, so a key whose SDL name contains a space is given by number,
// such as 225 for left Shift.
SDL_Scancode ScanOf(const std::string& name) {
    char* end = nullptr;
    long n = strtol(name.c_str(), &end, 10);
    if (end && !*end && n > 0 && n < SDL_NUM_SCANCODES) return SDL_Scancode(n);
    return SDL_GetScancodeFromName(name.c_str());
}

// sMods changes before the event is built, so a modifier's own press already carries its bit and
// its release no longer does. For other keys bit is 0 and sMods stays as it was. The modifier
// holds for later keys until its keyup.
void SendKey(SDL_Scancode sc, int down) {
    uint16_t bit = 0;
    if (sc == SDL_SCANCODE_LSHIFT) bit = KMOD_LSHIFT;
    if (sc == SDL_SCANCODE_RSHIFT) bit = KMOD_RSHIFT;
    if (sc == SDL_SCANCODE_LCTRL) bit = KMOD_LCTRL;
    if (sc == SDL_SCANCODE_RCTRL) bit = KMOD_RCTRL;
    if (sc == SDL_SCANCODE_LALT) bit = KMOD_LALT;
    if (sc == SDL_SCANCODE_RALT) bit = KMOD_RALT;
    if (down) sMods |= bit;
    else sMods &= uint16_t(~bit);
    SDL_Event ev = {};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.timestamp = SDL_GetTicks();
    ev.key.windowID = WindowId();
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    ev.key.keysym.mod = sMods;
    PlatEventDispatch(&ev);
}

void SendMove(int x, int y) {
    SDL_Event ev = {};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.timestamp = SDL_GetTicks();
    ev.motion.windowID = WindowId();
    ev.motion.x = x;
    ev.motion.y = y;
    // Taken before sMouseX and sMouseY are overwritten; relative mouse mode uses only this
    // difference.
    ev.motion.xrel = x - sMouseX;
    ev.motion.yrel = y - sMouseY;
    sMouseX = x;
    sMouseY = y;
    PlatEventDispatch(&ev);
}

// Sends a motion first when the pointer is elsewhere, so the program sees the pointer arrive
// before the button changes.
void SendButton(int x, int y, int right, int down) {
    if (x != sMouseX || y != sMouseY) SendMove(x, y);
    SDL_Event ev = {};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.timestamp = SDL_GetTicks();
    ev.button.windowID = WindowId();
    ev.button.button = uint8_t(right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = x;
    ev.button.y = y;
    PlatEventDispatch(&ev);
}

void SendWindow(uint8_t what) {
    SDL_Event ev = {};
    ev.type = SDL_WINDOWEVENT;
    ev.window.timestamp = SDL_GetTicks();
    ev.window.windowID = WindowId();
    ev.window.event = what;
    PlatEventDispatch(&ev);
}

int ArgInt(const ScriptCmd& c, size_t i, int def) {
    return i < c.args.size() ? atoi(c.args[i].c_str()) : def;
}

// Carries out one command by dispatching made-up SDL events directly, or by setting state that a
// later present or message box reads. "wait" does nothing beyond its trace line, but as a script
// entry it still holds back the commands after it until it is due.
void RunCommand(const ScriptCmd& c) {
    const std::string& v = c.verb;
    PlatHeadlessTrace("script %s", v.c_str());
    if (v == "key" || v == "keydown" || v == "keyup") {
        if (c.args.empty()) return;
        SDL_Scancode sc = ScanOf(c.args[0]);
        if (sc == SDL_SCANCODE_UNKNOWN) {
            fprintf(stderr, "velmora: headless script line %d: unknown key %s\n", c.line, c.args[0].c_str());
            return;
        }
        // "key" passes both tests and sends press and release within one call, with no paint
        // between. To hold a key over several paints, use keydown and a later keyup.
        if (v != "keyup") SendKey(sc, 1);
        if (v != "keydown") SendKey(sc, 0);
    } else if (v == "text") {
        std::string t;
        // The words are joined again with single blanks, so runs of blanks in the script line do
        // not survive.
        for (size_t i = 0; i < c.args.size(); i++) t += (i ? " " : "") + c.args[i];
        SDL_Event ev = {};
        ev.type = SDL_TEXTINPUT;
        ev.text.timestamp = SDL_GetTicks();
        ev.text.windowID = WindowId();
        // The event's array bounds the text: what does not fit with its terminator is cut off.
        snprintf(ev.text.text, sizeof ev.text.text, "%s", t.c_str());
        PlatEventDispatch(&ev);
    } else if (v == "move") {
        SendMove(ArgInt(c, 0, 0), ArgInt(c, 1, 0));
    } else if (v == "click" || v == "down" || v == "up") {
        int right = c.args.size() > 2 && c.args[2] == "right";
        // Missing coordinates mean the current pointer position, so a bare "click" presses where
        // the last move ended. The right button needs both coordinates, as "right" is read as the
        // third argument.
        int x = ArgInt(c, 0, sMouseX), y = ArgInt(c, 1, sMouseY);
        if (v != "up") SendButton(x, y, right, 1);
        if (v != "down") SendButton(x, y, right, 0);
    } else if (v == "wheel") {
        SDL_Event ev = {};
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.timestamp = SDL_GetTicks();
        ev.wheel.windowID = WindowId();
        ev.wheel.y = ArgInt(c, 0, 1);
        PlatEventDispatch(&ev);
    } else if (v == "focus") {
        SendWindow(!c.args.empty() && c.args[0] == "lost" ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED);
    } else if (v == "minimize") {
        SendWindow(SDL_WINDOWEVENT_MINIMIZED);
    } else if (v == "close") {
        SendWindow(SDL_WINDOWEVENT_CLOSE);
    } else if (v == "quit") {
        SDL_Event ev = {};
        ev.type = SDL_QUIT;
        PlatEventDispatch(&ev);
    } else if (v == "shot") {
        // Only notes the name; the picture is written at the next present with pixels. A second
        // shot before that replaces the first.
        sShotNext = c.args.empty() ? "shot.ppm" : c.args[0];
    } else if (v == "answer") {
        sAnswer = ArgInt(c, 0, 0);
    } else if (v != "wait") {
        fprintf(stderr, "velmora: headless script line %d: unknown command %s\n", c.line, v.c_str());
    }
}

// Writes 16-bit pixels as a binary PPM with three bytes per pixel. A relative name goes into
// sFramesDir when that is set, an absolute one is used as it is. A file that cannot be opened is
// passed over without a message.
void WritePpm(const std::string& name, const uint16_t* px, int w, int h, int pitch, int is555) {
    std::string path = name;
    if (!path.empty() && path[0] != '/' && !sFramesDir.empty()) path = sFramesDir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; y++) {
        // pitch counts bytes and may exceed width * 2, so rows are stepped through a byte pointer.
        const uint16_t* s = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(px) + size_t(y) * pitch);
        for (int x = 0; x < w; x++) {
            uint16_t p = s[x];
            int r, g, b;
            // The top bits are repeated in the low ones so that full scale is reached: 31 becomes
            // 248 | 7 = 255, and 16 becomes 128 | 4 = 132. The six-bit green below shifts by 2 and
            // 4 for the same reason.
            if (is555) { r = p >> 10 & 31; g = p >> 5 & 31; b = p & 31; r = r << 3 | r >> 2; g = g << 3 | g >> 2; b = b << 3 | b >> 2; }
            else { r = p >> 11 & 31; g = p >> 5 & 63; b = p & 31; r = r << 3 | r >> 2; g = g << 2 | g >> 4; b = b << 3 | b >> 2; }
            row[size_t(x) * 3] = uint8_t(r);
            row[size_t(x) * 3 + 1] = uint8_t(g);
            row[size_t(x) * 3 + 2] = uint8_t(b);
        }
        fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
}

// Reads a list such as "3,10" number by number and stops at the first thing that is not a number;
// an empty list wants no frame.
bool FrameWanted(uint32_t n) {
    if (sFramesWhich == "all") return true;
    const char* p = sFramesWhich.c_str();
    while (*p) {
        char* end = nullptr;
        unsigned long v = strtoul(p, &end, 10);
        if (end == p) break;
        if (v == n) return true;
        p = *end == ',' ? end + 1 : end;
    }
    return false;
}

}  // namespace

// Must run before the first PlatTrace call that matters: until a trace file or a script is loaded,
// PlatTrace drops what it is given.
void PlatHeadlessInit() {
    sStartTick = SDL_GetTicks();
    if (const char* t = getenv("VELMORA_TRACE")) {
        sTrace = fopen(t, "a");
        // Line buffering gets finished lines out at once, which matters because _exit in
        // PlatHeadlessPump does not flush stdio.
        if (sTrace) setvbuf(sTrace, nullptr, _IOLBF, 0);
    }
    if (const char* s = getenv("VELMORA_SCRIPT")) LoadScript(s);
    if (const char* d = getenv("VELMORA_FRAMES_DIR")) sFramesDir = d;
    if (const char* w = getenv("VELMORA_FRAMES")) sFramesWhich = w;
    if (const char* a = getenv("VELMORA_MSGBOX_ANSWER")) sAnswer = atoi(a);
    // A driven run must end even when the program hangs; an undriven one runs on.
    if (!sTrace && sScript.empty()) sTimeoutMs = 0;
    // Read last, so that it overrides both the default limit and the 0 of an undriven run.
    if (const char* m = getenv("VELMORA_TIMEOUT_MS")) sTimeoutMs = uint32_t(strtoul(m, nullptr, 10));
    PlatHeadlessTrace("start %d", int(getpid()));
}

void PlatHeadlessShutdown() {
    PlatHeadlessTrace("end");
    if (sTrace) fclose(sTrace);
    sTrace = nullptr;
}

// Called from the message loop; returns 1 when it ran at least one script command. It also
// enforces the time limit, which therefore works only while the loop keeps calling it.
int PlatHeadlessPump(int idle) {
    // The unsigned difference stays right when the tick counter wraps.
    uint32_t elapsed = SDL_GetTicks() - sStartTick;
    if (sTimeoutMs && elapsed > sTimeoutMs) {
        if (!sTimedOut) {
            sTimedOut = 1;
            sTimedOutAt = SDL_GetTicks();
            PlatHeadlessTrace("timeout");
            fprintf(stderr, "velmora: headless run timed out after %u ms\n", unsigned(sTimeoutMs));
            // Only asks for the close; script commands that are due still run in this and later
            // calls.
            PlatPostMessage(WM_CLOSE, 0, 0);
        } else if (SDL_GetTicks() - sTimedOutAt > 5000) {
            // The close has five seconds from when it was asked for: a run that stood stopped
            // (SIGSTOP) past its limit still gets them once it runs again.
            _exit(124);
        }
    }
    int did = 0;
    while (sScriptPos < sScript.size()) {
        const ScriptCmd& c = sScript[sScriptPos];
        uint32_t due = c.paint;
        if (!c.waitKey.empty()) {
            uint32_t seen;
            // This wait holds in an idle loop too: only the paint count is waived there, not the
            // condition.
            if (!SeenAt(c.waitKey, c.waitValue, &seen)) break;   // waits for the program
            due += seen;
        }
        // An idle loop runs no paints, so the next command is due at once.
        if (due > PlatPaintCount() && !(idle && !did)) break;
        // Advanced before the command runs, so that a pump entered again from the event it
        // dispatches goes on with the next command and does not repeat this one.
        sScriptPos++;
        RunCommand(c);
        did = 1;
        // One command per idle call: at paint 40, with commands for 50 and 60, this call runs the
        // first and leaves the second to the next call.
        if (idle) break;
    }
    return did;
}

// The answer is not used up: it serves later boxes too until an "answer" command changes it.
// Values other than 1, 2 and 4 give the fallback.
int PlatHeadlessMsgBoxAnswer(int fallback) {
    return sAnswer == 1 || sAnswer == 2 || sAnswer == 4 ? sAnswer : fallback;
}

void PlatHeadlessTrace(const char* fmt, ...) {
    if (!sTrace) return;
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // One call must stay one line of the trace, whatever text the arguments bring in.
    for (char* p = text; *p; p++) if (*p == '\n' || *p == '\r') *p = ' ';
    fprintf(sTrace, "%u %s\n", unsigned(PlatPaintCount()), text);
}

// Reports a value of the program to the trace and to "@key=value" script conditions. For the
// values 1, 2, 1 it writes three trace lines but records two pairs, and 1 keeps its first paint.
// Conditions work without a trace file, hence the test of both.
void PlatTrace(const char* key, int value) {
    if (!key || (!sTrace && sScript.empty())) return;
    uint32_t seen;
    if (!SeenAt(key, value, &seen)) sTraceSeen.push_back({key, value, PlatPaintCount()});
    for (TraceKey& k : sTraceKeys) {
        if (k.key != key) continue;
        if (k.value == value) return;
        k.value = value;
        PlatHeadlessTrace("%s %d", key, value);
        return;
    }
    sTraceKeys.push_back({key, value});
    PlatHeadlessTrace("%s %d", key, value);
}

void PlatHeadlessOnPresent(const uint16_t* pixels, int width, int height, int pitch, int is555) {
    // Counted before the pixel check, so presents without pixels use up a number too. The first
    // present is 1.
    sPresents++;
    if (!pixels || width <= 0 || height <= 0) return;
    if (sTrace) {
        // The hash covers just the visible width * 2 bytes of each row, so padding bytes within
        // the pitch cannot make equal pictures differ.
        uint32_t h = 2166136261u;
        for (int y = 0; y < height; y++) {
            const uint8_t* s = reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitch;
            for (int i = 0; i < width * 2; i++) h = (h ^ s[i]) * 16777619u;
        }
        PlatHeadlessTrace("present %u %dx%d %08x", unsigned(sPresents), width, height, unsigned(h));
    }
    if (!sShotNext.empty()) {
        WritePpm(sShotNext, pixels, width, height, pitch, is555);
        sShotNext.clear();
    }
    if (sFramesDir.empty() || sFramesWhich.empty()) return;
    if (sFramesWhich == "last") {
        // Overwritten at each present with pixels, so what remains after the run is the final
        // picture.
        WritePpm("last.ppm", pixels, width, height, pitch, is555);
    } else if (FrameWanted(sPresents)) {
        char name[32];
        snprintf(name, sizeof name, "frame_%05u.ppm", unsigned(sPresents));
        WritePpm(name, pixels, width, height, pitch, is555);
    }
}
