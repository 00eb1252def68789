// The same game run a second time in a forked process, its digests sent back through a pipe:
// a difference between the two shows state that is not carried by the game itself.
#pragma once
#include <sys/types.h>
#include <cstdint>
#include <vector>

struct TwinRun {
    pid_t child = -1;
    int readFd = -1;
    int writeFd = -1;
};

// Forks; true in both processes when the fork worked. The parent's write end is closed here.
bool TwinRunFork(TwinRun* t);
inline bool TwinRunIsChild(const TwinRun& t) { return t.child == 0; }
// In the child: sends the digests and ends the process (status 2 when the pipe failed).
[[noreturn]] void TwinRunSend(const TwinRun& t, const std::vector<uint64_t>& digests);

struct TwinDigests {
    bool countRead = false;       // false: the child sent nothing, not even a count
    std::vector<uint64_t> digests; // as many as the child announced, zero where it fell short
    bool exitedClean = false;     // the child ended with status 0
};
// In the parent: reads what the child sent and waits for it to end.
TwinDigests TwinRunCollect(TwinRun* t);
