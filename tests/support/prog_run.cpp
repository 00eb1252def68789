/*
 * Gives each run a temporary folder, starts the program there as a child process and turns what it
 * leaves behind into a ProgResult. Script, Env, Frames and the data calls only prepare; Start
 * writes the script, builds the environment and forks, and Wait reaps the child and reads its
 * output and trace. The trace file is the one channel back from a running program, so WaitTrace
 * polls it. pid_ is positive only while a child is still to be reaped, and the calls that signal
 * or wait test it first. The functions at the end only append script lines.
 */
#include "tests/support/prog_run.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;

static std::string ReadFileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Splits a line at its first two spaces: "12 state 3" gives paint 12, key "state", rest "3" and
// value 3. A line whose leading number is not followed by a space is dropped.
static std::vector<ProgTraceLine> ParseTrace(const std::string& text) {
    std::vector<ProgTraceLine> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ProgTraceLine t;
        char* end = nullptr;
        t.paint = uint32_t(strtoul(line.c_str(), &end, 10));
        if (!end || *end != ' ') continue;
        std::string rest = end + 1;
        size_t sp = rest.find(' ');
        t.key = rest.substr(0, sp);
        t.rest = sp == std::string::npos ? "" : rest.substr(sp + 1);
        t.value = strtol(t.rest.c_str(), nullptr, 10);
        out.push_back(t);
    }
    return out;
}

bool ProgResult::HasKey(const char* key) const {
    for (const ProgTraceLine& t : trace) if (t.key == key) return true;
    return false;
}

bool ProgResult::Has(const char* key, long value) const { return FirstPaint(key, value) >= 0; }

long ProgResult::FirstPaint(const char* key, long value) const {
    for (const ProgTraceLine& t : trace) if (t.key == key && t.value == value) return long(t.paint);
    return -1;
}

std::vector<long> ProgResult::Values(const char* key) const {
    std::vector<long> v;
    for (const ProgTraceLine& t : trace) if (t.key == key) v.push_back(t.value);
    return v;
}

// The pointers lead into this result's own trace, so they hold only while the result lives and its
// trace is unchanged.
std::vector<const ProgTraceLine*> ProgResult::Lines(const char* key) const {
    std::vector<const ProgTraceLine*> v;
    for (const ProgTraceLine& t : trace) if (t.key == key) v.push_back(&t);
    return v;
}

bool ProgReadPpm(const std::string& path, ProgImage* out) {
    std::string d = ReadFileText(path);
    int w = 0, h = 0, max = 0, n = 0;
    // The %n stores how many characters were read and does not count towards the 3. A single
    // whitespace byte then parts the header from the pixels: "P6 640 480 255" is 14 characters, so
    // the pixels start at offset 15.
    if (sscanf(d.c_str(), "P6 %d %d %d%n", &w, &h, &max, &n) != 3 || w <= 0 || h <= 0 || max != 255) return false;
    size_t off = size_t(n) + 1;
    if (d.size() < off + size_t(w) * h * 3) return false;
    out->width = w;
    out->height = h;
    out->rgb.assign(d.begin() + long(off), d.begin() + long(off + size_t(w) * h * 3));
    return true;
}

void ProgRgbOf565(uint16_t p, uint8_t rgb[3]) {
    // Repeating the top bits in the low ones stretches the range fully: 31 becomes 255 rather than
    // 248, 0 stays 0, and a red of 16 becomes 128 + 4 = 132.
    int r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
    rgb[0] = uint8_t(r << 3 | r >> 2);
    rgb[1] = uint8_t(g << 2 | g >> 4);
    rgb[2] = uint8_t(b << 3 | b >> 2);
}

ProgRun::ProgRun(const char* name) {
    std::string base = (fs::temp_directory_path() / ("velmora-e2e-" + std::string(name) + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-ended buffer. If
    // it fails dir_ stays empty, which makes Start return false and the destructor leave the disk
    // alone.
    std::vector<char> tmpl(base.begin(), base.end());
    tmpl.push_back(0);
    if (!mkdtemp(tmpl.data())) return;
    dir_ = tmpl.data();
    data_ = dir_ + "/data";
    tracePath_ = dir_ + "/trace.txt";
    fs::create_directories(data_);
    // A copy of the demo data in hard links (the program refuses symbolic links that lead out
    // of its folder), except what a run writes.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(VM_DEMO_DIR, ec)) {
        std::string n = e.path().filename().string();
        // A hard link shares the file's contents, so a run writing to one of these would change
        // the demo data itself.
        if (n == "setup.dat" || n == "save" || n == ".built") continue;
        // A hand-run program's instance lock: a hard link would make every run share it.
        if (n.rfind(".velmora.", 0) == 0) continue;
        std::error_code lec;
        fs::copy(e.path(), fs::path(data_) / n, fs::copy_options::recursive | fs::copy_options::create_hard_links, lec);
        // Hard links cannot cross file systems; when the temporary folder is on another one, the
        // entry is copied in full.
        if (lec) fs::copy(e.path(), fs::path(data_) / n, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
}

// A failed test's runs are kept and the end of each trace is printed: a failure that comes
// only on a loaded machine is then readable from the test's output alone.
static void ReportFailedRun(const std::string& dir, const std::string& tracePath) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileText(tracePath));
    std::string line;
    while (std::getline(in, line))
        if (line.find(" present ") == std::string::npos) lines.push_back(line);
    // With 200 lines kept, printing starts at index 120; with 80 or fewer it starts at 0.
    size_t from = lines.size() > 80 ? lines.size() - 80 : 0;
    fprintf(stderr, "--- %s kept; its trace's last %zu lines (presents left out):\n", dir.c_str(), lines.size() - from);
    for (size_t i = from; i < lines.size(); i++) fprintf(stderr, "%s\n", lines[i].c_str());
    fprintf(stderr, "--- end of %s\n", dir.c_str());
}

ProgRun::~ProgRun() {
    // The child is killed and reaped before the folder goes, so nothing is still writing there
    // during the removal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // This asks about the whole current test, so one failed check keeps the folder of every run
    // destroyed after it.
    bool failed = ::testing::Test::HasFailure();
    if (failed && !dir_.empty()) ReportFailedRun(dir_, tracePath_);
    if (!dir_.empty() && !getenv("VM_KEEP_E2E") && !failed) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool ProgRun::DataExists(const char* rel) const {
    std::error_code ec;
    return fs::exists(fs::path(data_) / rel, ec);
}

void ProgRun::Script(const std::string& line) { script_.push_back(line); }
void ProgRun::Env(const std::string& key, const std::string& value) { env_.push_back({key, value}); }

void ProgRun::RemoveData(const char* rel) {
    std::error_code ec;
    fs::remove_all(fs::path(data_) / rel, ec);
}

void ProgRun::WriteData(const char* rel, const std::string& bytes) {
    // The file may be a hard link to the demo data. Opening it for writing would empty the shared
    // contents; removing it first drops only this folder's name for it and lets a new file take
    // its place.
    RemoveData(rel);
    std::ofstream f(fs::path(data_) / rel, std::ios::binary);
    f << bytes;
}

void ProgRun::Frames(const char* which) { frames_ = which ? which : ""; }

bool ProgRun::Start() {
    // Refuses a second start while a child is unreaped, as its pid would be lost.
    if (dir_.empty() || pid_ > 0) return false;
    std::string scriptPath = dir_ + "/script.txt";
    {
        std::ofstream s(scriptPath);
        for (const std::string& l : script_) s << l << "\n";
    }
    std::string framesDir = dir_ + "/frames";
    std::error_code ec;
    fs::create_directories(framesDir, ec);
    std::vector<std::string> env;
    auto set = [&](const std::string& k, const std::string& v) { env.push_back(k + "=" + v); };
    // Names the harness controls. Inherited values are dropped even when no new one is set below,
    // so a VELMORA_LANG in the developer's shell cannot change a test.
    std::vector<std::string> ours = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "VELMORA_DATA", "VELMORA_TRACE",
                                     "VELMORA_SCRIPT", "VELMORA_TIMEOUT_MS", "VELMORA_FRAMES_DIR", "VELMORA_FRAMES",
                                     "VELMORA_LANG", "VELMORA_MSGBOX_ANSWER"};
    for (char** e = environ; *e; e++) {
        std::string s = *e;
        std::string k = s.substr(0, s.find('='));
        bool skip = false;
        for (const std::string& o : ours) skip |= k == o;
        for (const auto& kv : env_) skip |= k == kv.first;
        if (!skip) env.push_back(s);
    }
    // The test's own values first: the first of two equal names is the one a program sees.
    for (const auto& kv : env_) set(kv.first, kv.second);
    set("SDL_VIDEODRIVER", "dummy");
    set("SDL_AUDIODRIVER", "dummy");
    set("VELMORA_DATA", data_);
    set("VELMORA_TRACE", tracePath_);
    set("VELMORA_SCRIPT", scriptPath);
    set("VELMORA_TIMEOUT_MS", std::to_string(timeoutMs_));
    set("VELMORA_FRAMES_DIR", framesDir);
    if (!frames_.empty()) set("VELMORA_FRAMES", frames_);
    // These pointers lead into the strings of env, which must not grow or change from here until
    // execve. The lists are built before the fork so that the child has little more to do than
    // system calls.
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string outPath = dir_ + "/stdout.txt", errPath = dir_ + "/stderr.txt";
    pid_t pid = fork();
    if (pid < 0) return false;
    // In the child: output goes to the run's files and the run's folder becomes the working
    // directory. Leaving by _exit skips the exit handlers and buffered output copied from the test
    // process. Exit code 126 means the folder could not be entered, 127 that the program could not
    // be started.
    if (pid == 0) {
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o >= 0) dup2(o, 1);
        if (e >= 0) dup2(e, 2);
        if (chdir(dir_.c_str()) != 0) _exit(126);
        char* argv[] = {const_cast<char*>(VM_PROGRAM), nullptr};
        execve(VM_PROGRAM, argv, envp.data());
        _exit(127);
    }
    pid_ = pid;
    startedMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch()).count();
    return true;
}

// Works while the program runs; exitCode and the two output texts keep their defaults.
ProgResult ProgRun::TraceNow() const {
    ProgResult r;
    r.trace = ParseTrace(ReadFileText(tracePath_));
    return r;
}

bool ProgRun::WaitTrace(const char* key, long value, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (TraceNow().Has(key, value)) return true;
        if (pid_ > 0) {
            int st;
            // A child that has exited is reaped here, so a later Wait finds none and leaves
            // exitCode at -1. The trace is read once more because the value may have been written
            // between the last look and the exit.
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                return TraceNow().Has(key, value);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ProgRun::Signal(int sig) {
    // The test matters: kill with pid -1 would signal every process the user may signal.
    if (pid_ > 0) kill(pid_, sig);
}

ProgResult ProgRun::Wait() {
    ProgResult r;
    if (pid_ > 0) {
        // The program's own time-out should end the run first. With the default of 120 s it closes
        // itself then, or exits 5 s later, while this limit falls at 135 s.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_ + 15000);
        int st = 0;
        pid_t got = 0;
        while ((got = waitpid(pid_, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Still 0 means the limit passed with the child alive. Killing it gives 128 + 9 = 137
        // below.
        if (got == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
        }
        r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        pid_ = -1;
    }
    // The run's wall time against its limit, kept with the run (VM_KEEP_E2E=1 or a failure):
    // what shows how close a loaded machine brings a passing run to its time-out.
    if (startedMs_ > 0) {
        long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
        std::ofstream f(dir_ + "/run.txt");
        f << "ms " << now - startedMs_ << " limit " << timeoutMs_ << " exit " << r.exitCode << "\n";
    }
    r.stdoutText = ReadFileText(dir_ + "/stdout.txt");
    r.stderrText = ReadFileText(dir_ + "/stderr.txt");
    r.trace = ParseTrace(ReadFileText(tracePath_));
    return r;
}

ProgResult ProgRun::Run() {
    if (!Start()) return ProgResult{};
    return Wait();
}

void MoveTo(ProgRun* run, const std::string& when, int x0, int y0, int x1, int y1) {
    // Whole steps of the longer axis: from (0, 0) to (100, 140) it is 1 + 140 / 80 = 2, giving
    // moves to (50, 70) and (100, 140). The starting point is not sent, the last move lands
    // exactly on the end, and equal points still give one move.
    int steps = 1 + (std::abs(x1 - x0) > std::abs(y1 - y0) ? std::abs(x1 - x0) : std::abs(y1 - y0)) / 80;
    for (int i = 1; i <= steps; i++)
        run->Script(when + " move " + std::to_string(x0 + (x1 - x0) * i / steps) + " " +
                    std::to_string(y0 + (y1 - y0) * i / steps));
}

void TypeText(ProgRun* run, const std::string& when, int from, const std::string& text) {
    int at = from;
    // The offset is appended here, so `when` must come without one, as "@state=3"; MoveTo takes
    // the complete time instead.
    auto W = [&](int n) { return when + "+" + std::to_string(n); };
    for (char c : text) {
        // A colon is Shift (225) held round the semicolon key (51) and takes 9 paints where other
        // characters take 3. Typing "1:a" from 5 presses 1 at 5, Shift at 8, the semicolon at 11,
        // lets Shift go at 14 and presses A at 17.
        if (c == ':') {
            run->Script(W(at) + " keydown 225");
            run->Script(W(at + 3) + " key 51");
            run->Script(W(at + 6) + " keyup 225");
            at += 9;
            continue;
        }
        // The scan codes run from 30 for 1 to 38 for 9, with 0 after them at 39.
        std::string key = c >= '1' && c <= '9' ? std::to_string(29 + (c - '0'))
                        : c == '0'             ? "39"
                        : c == '.'             ? "55"
                                               : std::string(1, char(toupper(c)));
        run->Script(W(at) + " key " + key);
        at += 3;
    }
}

// Commands run in file order and a waiting one holds back the rest, so the offsets for one state
// must not fall. The drag's moves have to stay between the press at +10 and the release at +18, or
// no box is drawn.
void ScriptNewGameSelectStartUnit(ProgRun* run) {
    run->Script("@state=3+5 key Escape");
    run->Script("@state=3+42 key G");
    run->Script("@state=3+50 key H");        // the human race
    run->Script("@state=3+60 key Escape");
    run->Script("@state=2+3 move 639 479");
    run->Script("@state=2+3 move 0 0");
    MoveTo(run, "@state=2+3", 0, 0, 120, 60);
    run->Script("@state=2+10 down 120 60 left");
    MoveTo(run, "@state=2+14", 120, 60, 360, 300);
    run->Script("@state=2+18 up 360 300 left");
}

void ScriptStartUnitGoto(ProgRun* run) {
    // Starts at (360, 300), where the selecting box ended; both must change together. Shift goes
    // down before the right press and up after its release, so it is held for the whole click.
    MoveTo(run, "@selected=1+3", 360, 300, 240, 368);
    run->Script("@selected=1+5 keydown 225");           // left Shift: the quick order, a goto
    run->Script("@selected=1+6 down 240 368 right");
    run->Script("@selected=1+8 up 240 368 right");
    run->Script("@selected=1+9 keyup 225");
}
