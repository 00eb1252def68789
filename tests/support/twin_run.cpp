/*
 * Forks the test, has the child send its digests through a pipe as a count and then 8 bytes each,
 * and has the parent collect them with the child's exit status.
 */
#include "tests/support/twin_run.h"
#include <sys/wait.h>
#include <unistd.h>

bool TwinRunFork(TwinRun* t) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    t->child = fork();
    if (t->child < 0) return false;
    t->readFd = fd[0];
    t->writeFd = fd[1];
    if (t->child == 0) {
        close(fd[0]);
        t->readFd = -1;
    } else {
        // With this end left open, the parent's read would not reach end of file after a child
        // that died early.
        close(fd[1]);
        t->writeFd = -1;
    }
    return true;
}

void TwinRunSend(const TwinRun& t, const std::vector<uint64_t>& digests) {
    size_t n = digests.size();
    if (write(t.writeFd, &n, sizeof n) != sizeof n) _exit(2);
    if (n && write(t.writeFd, digests.data(), n * 8) != ssize_t(n * 8)) _exit(2);
    _exit(0);
}

TwinDigests TwinRunCollect(TwinRun* t) {
    TwinDigests out;
    size_t n = 0;
    out.countRead = read(t->readFd, &n, sizeof n) == ssize_t(sizeof n);
    if (out.countRead) {
        out.digests.resize(n);
        size_t got = 0;
        while (got < n * 8) {
            ssize_t r = read(t->readFd, reinterpret_cast<char*>(out.digests.data()) + got, n * 8 - got);
            if (r <= 0) break;
            got += size_t(r);
        }
    }
    close(t->readFd);
    t->readFd = -1;
    int status = 0;
    // Waits only after reading: a child with more bytes than the pipe holds cannot finish until
    // they are read.
    waitpid(t->child, &status, 0);
    out.exitedClean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}
