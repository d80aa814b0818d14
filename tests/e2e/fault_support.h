// Print-server helpers for the fault tests: the private print server of
// tests/print_server/ (started and stopped with its scripts, which need root),
// and a relay that stands in the server's place to delay or cut the
// program's connections to it at chosen moments.
#pragma once
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/print_server/print_server.h"

// What the relay does with the program's connections.
struct RelayPlan {
    int HoldMilliseconds = 0;  // each connection passed through waits this long before the server sees it
    // When the program's side of a connection sends this text (the start of a
    // request, such as the document of a job), the real server is stopped and
    // the connection dropped before the server sees it; empty: never.
    std::string StopAtRequest;
};

// The path of the requests that carry a job's document.
inline const std::string JobDocumentRequest = "POST /printers/";

struct PrintRelay {
    std::string Socket;         // the CUPS_SERVER to give the program
    std::string StoppedMarker;  // exists once the relay has stopped the real server
    pid_t Process = -1;
};

inline bool ConnectUnixSocket(int Socket, const std::string& Path) {
    sockaddr_un Address = {};
    Address.sun_family = AF_UNIX;
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Path.c_str());
    return connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
}

// Copies bytes both ways until either end closes. The program holds one
// connection at a time, so one at a time is all the relay serves. True when
// the program sent StopAt (nothing of that read is passed on).
inline bool PassConnectionThrough(int Client, int Server, const std::string& StopAt,
                                  std::chrono::steady_clock::time_point Deadline) {
    std::string Recent;  // the end of what the program sent, so that a text split between reads is seen
    for (bool Open = true; Open && std::chrono::steady_clock::now() < Deadline;) {
        pollfd Ends[2] = {{Client, POLLIN, 0}, {Server, POLLIN, 0}};
        if (poll(Ends, 2, 100) <= 0) continue;
        for (int Index = 0; Index < 2 && Open; ++Index) {
            if (Ends[Index].revents == 0) continue;
            char Buffer[8192];
            ssize_t Got = read(Ends[Index].fd, Buffer, sizeof Buffer);
            if (Got > 0 && Index == 0 && !StopAt.empty()) {
                Recent.append(Buffer, static_cast<std::size_t>(Got));
                if (Recent.find(StopAt) != std::string::npos) return true;
                if (Recent.size() > StopAt.size()) Recent.erase(0, Recent.size() - StopAt.size());
            }
            int To = Index == 0 ? Server : Client;
            Open = Got > 0 && write(To, Buffer, static_cast<std::size_t>(Got)) == Got;
        }
    }
    return false;
}

// Starts the relay in a child process of its own (the test program has one
// thread, so the child may do anything). It ends by itself after a minute.
inline bool StartPrintRelay(PrintRelay& Relay, const PrintServer& Server, const RelayPlan& Plan) {
    Relay.Socket = Server.Dir + "/relay.sock";
    Relay.StoppedMarker = Server.Dir + "/relay-stopped";
    int Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Listener < 0) return false;
    sockaddr_un Address = {};
    Address.sun_family = AF_UNIX;
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Relay.Socket.c_str());
    unlink(Relay.Socket.c_str());
    if (bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 || listen(Listener, 8) != 0) {
        close(Listener);
        return false;
    }
    std::fflush(nullptr);
    Relay.Process = fork();
    if (Relay.Process != 0) {
        close(Listener);
        return Relay.Process > 0;
    }
    signal(SIGPIPE, SIG_IGN);  // an end that closes early only ends its connection
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < Deadline) {
        pollfd Waiting = {Listener, POLLIN, 0};
        if (poll(&Waiting, 1, 100) <= 0) continue;
        int Client = accept(Listener, nullptr, nullptr);
        if (Client < 0) continue;
        if (Plan.HoldMilliseconds > 0) usleep(static_cast<useconds_t>(Plan.HoldMilliseconds) * 1000);
        int Upstream = socket(AF_UNIX, SOCK_STREAM, 0);
        // A server that has gone: the connection is dropped at once.
        bool StopNow = Upstream >= 0 && ConnectUnixSocket(Upstream, Server.Socket) &&
                       PassConnectionThrough(Client, Upstream, Plan.StopAtRequest, Deadline);
        if (Upstream >= 0) close(Upstream);
        close(Client);
        if (StopNow) {
            StopPrintServer(Server);
            std::ofstream(Relay.StoppedMarker) << "stopped\n";
            close(Listener);
            unlink(Relay.Socket.c_str());
            _exit(0);
        }
    }
    _exit(0);
}

inline void StopPrintRelay(PrintRelay& Relay) {
    if (Relay.Process <= 0) return;
    kill(Relay.Process, SIGTERM);
    waitpid(Relay.Process, nullptr, 0);
    Relay.Process = -1;
}
