#pragma once
// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), for cases that need
// a display where the suite has none, or must see the server go away. Started() is false where Xvfb is
// missing or does not come up; the caller decides to skip. The server is killed when the object goes.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class PrivateXServer
{
public:
    PrivateXServer()
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
            close(pipeFds[0]);
            // Its own process group: the test's signals to the player never reach it.
            setpgid(0, 0);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        if (m_Pid < 0)
        {
            close(pipeFds[0]);
            return;
        }
        // The server writes its display number once it listens; a broken start closes the pipe.
        std::string number;
        for (;;)
        {
            pollfd fd = {pipeFds[0], POLLIN, 0};
            if (poll(&fd, 1, kStartMilliseconds) <= 0)
                break;
            char c = 0;
            const ssize_t got = read(pipeFds[0], &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != 1 || c == '\n')
                break;
            number += c;
        }
        close(pipeFds[0]);
        if (!number.empty())
            m_Display = ":" + number;
    }
    ~PrivateXServer() { Kill(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool Started() const { return !m_Display.empty(); }
    // ":N"; empty when not started.
    const std::string& Display() const { return m_Display; }
    // Ends the server at once, as a crash or a lost connection would, and waits for it.
    void Kill()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
    }

private:
    static const int kStartMilliseconds = 20000;
    pid_t m_Pid = -1;
    std::string m_Display;
};
