// Runs the real program headless, for end-to-end tests.
//
//   ProgRun run("loading");                  // a fresh data folder made of links to the demo data
//   run.Script("@state=3+5 close");          // events, one script line each (syntax below)
//   run.Env("VELMORA_LANG", "DE");           // extra environment
//   run.RemoveData("velmora.cfg");           // or run.WriteData("velmora.cfg", "Lang=EN\n")
//   run.Frames("all");                       // write presented frames to run.Dir()/frames
//   ProgResult r = run.Run();                // starts the program and waits for its exit
//   EXPECT_EQ(r.exitCode, 0);
//   EXPECT_TRUE(r.Has("state", 3));          // the trace: what the program did, paint by paint
//   EXPECT_TRUE(run.DataExists("setup.dat"));
//
// When the test has failed by the end of a run, the run's folder is kept and the end of its trace
// printed to stderr.
//
// For two programs at once: run.Start(), then run.WaitTrace("state", 3) to wait until it got
// there, run.Signal(SIGTERM) (a clean close), and run.Wait() for the result.
//
// Script lines (VELMORA_SCRIPT): "<when> <command> [arguments]", '#' starts a comment.
//   <when> is a paint number (the command runs at the first loop pass on or after that many
//   paints), or "@key=value" / "@key=value+n": n paints after the trace key first had the
//   value. Commands run in file order; a waiting command holds back the ones after it. While
//   the window is inactive no paints run, so the next command is due at once.
//   key NAME | keydown NAME | keyup NAME    SDL key name ("Escape", "Return", "A", "Left") or
//                                           SDL scancode number; "key" is down and up
//   text STRING                             text input
//   move X Y | click X Y [left|right] | down X Y [..] | up X Y [..] | wheel N
//                                           window pixels (the headless window is 1:1)
//   focus lost | focus gained | minimize    window focus (WM_ACTIVATE)
//   close                                   the window's close button (WM_CLOSE)
//   quit                                    the session asks the program to quit (SDL_QUIT)
//   shot FILE                               write the next presented frame as PPM FILE
//   answer 1|2|4                            what the message box answers from then on
//   wait                                    nothing (a marker)
//
// Trace lines (VELMORA_TRACE), "<paint> <key> <rest>": start <pid>, state <s>, loadstep <n>,
// bar <pixels of the full loading bar>, present <n> <w>x<h> <fnv32 of the pixels>,
// msgbox <text>, raise, script <command>, timeout, end. state/loadstep/bar are written when
// the value changes. Any code may add keys of its own with PlatTrace(key, value)
// (platform/plat.h); a script can then wait on them with "@key=value".
//
// The script and trace work under a real display server too (xvfb-run, with SDL_VIDEODRIVER
// left unset), for the window's own paths. Other environment the driver reads: VELMORA_FRAMES_DIR and VELMORA_FRAMES ("all", "last",
// or a comma list of present numbers), VELMORA_MSGBOX_ANSWER, VELMORA_TIMEOUT_MS (the run
// closes itself after it, default 60000 when a script or trace is given, and exits 124 when
// still there 5 s later).
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct ProgTraceLine {
    uint32_t    paint;
    std::string key;
    std::string rest;    // the text after the key
    long        value;   // rest read as a number (0 when it is not one)
};

struct ProgResult {
    int exitCode = -1;   // 128 + n when killed by signal n
    std::string stdoutText, stderrText;
    std::vector<ProgTraceLine> trace;

    bool Has(const char* key, long value) const;
    bool HasKey(const char* key) const;
    // Paint of the first line with key (and value); -1 when none.
    long FirstPaint(const char* key, long value) const;
    std::vector<long> Values(const char* key) const;
    std::vector<const ProgTraceLine*> Lines(const char* key) const;
};

// 16-bit pixels of a PPM written by the driver, back in RGB888 (3 bytes a pixel).
struct ProgImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
bool ProgReadPpm(const std::string& path, ProgImage* out);
// The RGB888 the driver writes for an RGB565 pixel.
void ProgRgbOf565(uint16_t p, uint8_t rgb[3]);

class ProgRun {
public:
    explicit ProgRun(const char* name);
    ~ProgRun();
    ProgRun(const ProgRun&) = delete;
    ProgRun& operator=(const ProgRun&) = delete;

    const std::string& Dir() const { return dir_; }       // the run's own folder
    const std::string& DataDir() const { return data_; }  // VELMORA_DATA of the run
    std::string DataPath(const char* rel) const { return data_ + "/" + rel; }
    bool DataExists(const char* rel) const;

    void Script(const std::string& line);
    void Env(const std::string& key, const std::string& value);
    void RemoveData(const char* rel);                       // a top-level entry of the data
    void WriteData(const char* rel, const std::string& bytes);
    void Frames(const char* which);
    void TimeoutMs(int ms) { timeoutMs_ = ms; }
    // Another run's data folder (for two instances on one folder).
    void ShareDataWith(const ProgRun& other) { data_ = other.data_; }

    ProgResult Run();
    bool Start();
    // False on time-out or exit. The limit only matters when the program never gets there, so
    // it leaves room for a machine running many tests at once.
    bool WaitTrace(const char* key, long value, int ms = 60000);
    void Signal(int sig);
    ProgResult Wait();
    ProgResult TraceNow() const;   // the trace so far (for a running program)
    pid_t Pid() const { return pid_; }   // the running program, -1 when none

private:
    std::string dir_, data_, tracePath_;
    std::vector<std::string> script_;
    std::vector<std::pair<std::string, std::string>> env_;
    std::string frames_;
    // Generous: a run that ends by its script never waits for it, and a loaded machine can take
    // several times as long as an idle one.
    int timeoutMs_ = 120000;
    pid_t pid_ = -1;
    long long startedMs_ = 0;   // steady clock at Start, for the run's time in run.txt
};

// Script lines that move the mouse from one point to another in steps of at most 80 pixels,
// all at the script time `when`, so the program sees the drag as a player's.
void MoveTo(ProgRun* run, const std::string& when, int x0, int y0, int x1, int y1);

// Script lines that type `text` from the time `when`+`from`, a key every few paints: digits and
// '.' by SDL scan code, ':' with Shift held over the paints around it, letters by their keys.
void TypeText(ProgRun* run, const std::string& when, int from, const std::string& text);

// The way into a battle the tests share: past the films, G for a new game, out of the film,
// then a box round the start unit in the middle of the 640 x 480 view.
void ScriptNewGameSelectStartUnit(ProgRun* run);
// With the start unit selected: Shift and a right click south of it, the quick order (a goto),
// which lands it.
void ScriptStartUnitGoto(ProgRun* run);
