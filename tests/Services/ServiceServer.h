/*
 * Starts python3 running service_server.py as a child process whose standard input and output are
 * pipes, and takes the port the server prints as its first line. The write end of the input pipe
 * is held open for the object's life, and the destructor closes it and then waits for the child to
 * exit. runMainLoopUntil polls the main loop with short sleeps, so work that finishes elsewhere,
 * such as a server reply, gets a chance to land.
 */
#pragma once

#include "Platform/Foundation/MainLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// posix_spawnp takes the environment explicitly; passing environ gives the child this process's
// variables.
extern char** environ;

namespace plexa::test {

// The loopback web service of service_server.py, running while the object lives.
class ServiceServer {
public:
    // With a certificate and its key the server speaks TLS.
    explicit ServiceServer(const std::string& certificate = {}, const std::string& key = {})
    {
        int in[2];
        int out[2];
        // If either pipe fails, the object stays at pid -1, input -1 and port 0, so the destructor
        // does nothing.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 onto descriptors 0 and 1 clears close-on-exec on the copies, so only the child's
        // stdin and stdout survive the exec.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string script = std::string(PLEXA_TESTS_DIR) + "/Services/service_server.py";
        std::vector<std::string> args = {"python3", script};
        // The key is passed only alongside a non-empty certificate, as the third argument.
        if (!certificate.empty())
            args.insert(args.end(), {certificate, key});
        std::vector<char*> argv;
        // These pointers point into args, which must outlive the spawn call.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Closing the parent's copies of the child's ends means the read below sees end of file if
        // the child dies without printing.
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        std::string line;
        char c;
        // Reads one byte at a time up to the first newline; for example "8443\n" gives port 8443,
        // and no output leaves port 0.
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        port_ = line.empty() ? 0 : std::stoi(line);
    }
    ~ServiceServer()
    {
        if (input_ >= 0)
            close(input_); // the server ends when its input closes
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + "/webservices3/";
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0;
};

// Runs the main loop until `done` holds or 30 seconds pass; false on the latter.
template <typename Done>
bool runMainLoopUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        MainLoop::main().runUntilIdle();
        // Checked again before the deadline, so a condition met on the last pass still counts as
        // success.
        if (done())
            break;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The sleep stops the loop from spinning while the other side works.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace plexa::test
