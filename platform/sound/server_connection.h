// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// Inside the sound layer: the one connection to the sound server that the
// tune's stream and the cues' both stand on, with the one libpulse loop
// thread that talks to the server for both.

#include <pulse/pulseaudio.h>

#include <memory>
#include <vector>

namespace platform::sound {

class ServerConnection {
public:
    // A stream's owner on the connection, told under the loop's lock on
    // the loop's thread.
    class Client {
    public:
        // The server has answered: streams may be made on `context`.
        virtual void serverReady(pa_context* context) = 0;
        // The connection has failed or ended (no server, the server gone):
        // the client's stream has gone with it.
        virtual void serverLost() = 0;

    protected:
        ~Client() = default;
    };

    // The process's connection, made at the first call (its loop started,
    // not yet connected); it lives while somebody holds it. Null when no
    // loop thread can be started.
    static std::shared_ptr<ServerConnection> shared();
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop_); }

    // Under the loop's lock from here on.

    void join(Client* client);
    void leave(Client* client);
    // Connects when it is not connected or has failed (the failed
    // connection dropped first); one under way or ready is left as it is.
    // Nothing waits for the server: its answer comes to the clients.
    void connect();
    // The connection, once the server has answered; else null.
    pa_context* ready() const;
    // The connection of the moment, whatever its state; null before the first.
    pa_context* context() const { return context_; }

private:
    explicit ServerConnection(pa_threaded_mainloop* loop) : loop_(loop) {}
    static void stateChanged(pa_context* context, void* self);
    void lost();
    void release();

    pa_threaded_mainloop* loop_;
    pa_context* context_ = nullptr;
    bool failed_ = false;
    std::vector<Client*> clients_;
};

} // namespace platform::sound
