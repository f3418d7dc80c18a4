// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The one connection to the sound server: one loop thread and one context
// for the tune and the cues, so that the game has one thread sleeping on
// the server rather than one per stream. The connection is made when a
// stream first needs it, and made again when a stream asks after it failed
// (the server missing, stopped, killed or started again).

#include "platform/sound/server_connection.h"
#include "platform/sound/pulse_helpers.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <mutex>

namespace platform::sound {

namespace {

// What the desktop's mixer shows for the game's streams: the game's name
// and the icon the desktop entry names, the game's id.
constexpr char kIconName[] = HW_APP_ID;
// The name in the player's language, as the window's title gives it.
QByteArray applicationName()
{
    return QCoreApplication::translate("Window", "ホシワタリ").toUtf8();
}

std::mutex sharedLock;
std::weak_ptr<ServerConnection> sharedConnection;

} // namespace

std::shared_ptr<ServerConnection> ServerConnection::shared()
{
    const std::lock_guard lock(sharedLock);
    if (auto connection = sharedConnection.lock())
        return connection;
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop)
        return nullptr;
    if (pa_threaded_mainloop_start(loop) != 0) {
        pa_threaded_mainloop_free(loop);
        return nullptr;
    }
    std::shared_ptr<ServerConnection> connection(new ServerConnection(loop));
    sharedConnection = connection;
    return connection;
}

ServerConnection::~ServerConnection()
{
    {
        Locked locked(loop_);
        release();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void ServerConnection::join(Client* client)
{
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
        clients_.push_back(client);
}

void ServerConnection::leave(Client* client)
{
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void ServerConnection::connect()
{
    if (context_ && !failed_)
        return;
    release();
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, applicationName().constData());
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, kIconName);
    context_ = pa_context_new_with_proplist(api(), applicationName().constData(), props);
    pa_proplist_free(props);
    if (!context_) {
        lost();
        return;
    }
    pa_context_set_state_callback(context_, &ServerConnection::stateChanged, this);
    // The server named by the environment or the desktop; none is started.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        lost();
}

pa_context* ServerConnection::ready() const
{
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY ? context_ : nullptr;
}

void ServerConnection::stateChanged(pa_context* context, void* self)
{
    auto* connection = static_cast<ServerConnection*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        // A client may leave while another is told.
        const std::vector<Client*> clients = connection->clients_;
        for (Client* client : clients)
            if (std::find(connection->clients_.begin(), connection->clients_.end(), client) != connection->clients_.end())
                client->serverReady(context);
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        connection->lost();
        break;
    default:
        break;
    }
}

void ServerConnection::lost()
{
    if (failed_)
        return;
    failed_ = true;
    const std::vector<Client*> clients = clients_;
    for (Client* client : clients)
        if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
            client->serverLost();
}

void ServerConnection::release()
{
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    failed_ = false;
}

} // namespace platform::sound
