#pragma once
// An Xvfb server of the test program's own, started before the test main
// opens Qt's connection (a static object of the test source), with DISPLAY
// set to it: pointer events and desktop programs of other tests sharing a
// display cannot reach the test, nor the test theirs. Plain POSIX: it starts
// before any Qt object exists. It ends with the program, even when the
// program crashes.
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class PrivateXServer
{
public:
    // `screen` as Xvfb's -screen takes it, e.g. "1024x768x24". The display
    // numbers tried start at MORVANTA_TEST_FIRST_DISPLAY where it is set
    // (a machine whose displays are shared out), else at one of the
    // process's own.
    explicit PrivateXServer(const char* screen) : m_screen(screen)
    {
        // Lock files keep display numbers apart only among programs sharing
        // this /tmp; a number whose socket is taken elsewhere is skipped.
        const char* from = getenv("MORVANTA_TEST_FIRST_DISPLAY");
        const int first = from && atoi(from) > 0 ? atoi(from) : 700 + int(getpid() % 500);
        for (int display = first; display < first + 50; ++display) {
            if (start(display)) {
                m_name = ":" + std::to_string(display);
                setenv("DISPLAY", m_name.c_str(), 1);
                return;
            }
            stop();
        }
    }
    ~PrivateXServer() { stop(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    // ":<number>"; empty when no server started.
    const std::string& name() const { return m_name; }

private:
    static constexpr int WaitMs = 10000; // an upper bound for the server to answer

    // Xvfb writes the display number once it accepts connections; what it
    // says before that tells whether every socket was its own.
    bool start(int display)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        const std::string name = ":" + std::to_string(display);
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // ends with this program, even when it crashes
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            // Without -noreset the server resets whenever its last client
            // leaves, dropping connections that arrive meanwhile.
            execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", "1", "-screen", "0", m_screen, "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_output = fds[0];
        if (m_pid < 0) return false;
        std::string said;
        std::string line;
        pollfd p{m_output, POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, WaitMs) > 0 && read(m_output, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line == std::to_string(display)) return said.find("already running") == std::string::npos;
            said += line + '\n';
            line.clear();
        }
        return false;
    }
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        // Kept open until the server ends: it may still write to it.
        if (m_output >= 0) close(m_output);
        m_output = -1;
    }

    const char* m_screen;
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_name;
};

} // namespace testsupport
