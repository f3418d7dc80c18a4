// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/x11_window.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

// The XKB header names a field "explicit", a word of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace platform::x11 {

namespace {

// Puts questions and changes to the X server over the connection Qt already holds, so nothing here
// opens or closes one. A query sends its request, waits for the reply and holds it in a smart
// pointer that releases it with free, as xcb requires; a missing reply becomes an empty, null or
// false result. The functions that take a widget first check for a connection and a created native
// window. Fixing the size only sends requests, so it ends by flushing them.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

bool keepHeldKeysDown()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // The extension is Qt's already; asking for it again is what the
    // protocol wants before the first request of this client's own.
    const Reply<xcb_xkb_use_extension_reply_t> used(
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
                                    nullptr),
        &std::free);
    if (!used || !used->supported)
        return false;
    // Passed twice below: as the mask of flags to change and as their new value, so other
    // per-client flags stay as they are.
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const Reply<xcb_xkb_per_client_flags_reply_t> set(
        xcb_xkb_per_client_flags_reply(c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
                                       nullptr),
        &std::free);
    // The reply carries the flags now in force, which shows whether the server took this one.
    return set && (set->value & flag);
}

// Needs the application object to exist, as it goes through qGuiApp.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_atom_t> atoms(xcb_connection_t* c, std::initializer_list<const char*> names)
{
    std::vector<xcb_intern_atom_cookie_t> asked;
    for (const char* name : names)
        asked.push_back(xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name));
    std::vector<xcb_atom_t> got;
    // Replies are read in the order asked, and a failed one still adds an entry, so got[i] always
    // belongs to the i-th name.
    for (const xcb_intern_atom_cookie_t& cookie : asked) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
        got.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return got;
}

std::vector<uint32_t> values32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts 32-bit units: at most 1024 values are read, and a longer property is cut
    // there.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr), &std::free);
    // A property the window lacks comes back with format 0 and ends here.
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 16 bytes make 4 values. They are copied out before the reply is
    // freed.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

std::optional<QMargins> frameExtents(const QWidget& window)
{
    xcb_connection_t* c = connection();
    // winId() would create a native window for a widget that has none; this check keeps a mere
    // query from doing so.
    if (!c || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    static const xcb_atom_t extents = atoms(c, {"_NET_FRAME_EXTENTS"})[0];
    const std::vector<uint32_t> v = values32(c, xcb_window_t(window.winId()), extents, XCB_ATOM_CARDINAL);
    if (v.size() != 4)
        return std::nullopt;
    // left, right, top, bottom
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

std::optional<QPoint> position(const QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Translating the client's own corner to the root gives its place on the screen even inside a
    // frame window.
    const Reply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(window.winId()), root, 0, 0),
                                        nullptr),
        &std::free);
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

bool inFrame(const QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created))
        return false;
    const Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window.winId())), nullptr), &std::free);
    return reply && reply->parent != XCB_WINDOW_NONE && reply->parent != reply->root;
}

void fixSize(const QWidget& window, QSize pixels, std::optional<QPoint> clientAt)
{
    xcb_connection_t* c = connection();
    // A zero or negative side stops here, before the casts to unsigned.
    if (!c || !window.testAttribute(Qt::WA_WState_Created) || pixels.isEmpty())
        return;
    const auto w = xcb_window_t(window.winId());
    uint32_t sizeHints[18] = {};
    sizeHints[0] = 16 | 32 | 512;   // PMinSize | PMaxSize | PWinGravity
    // Equal minimum and maximum leave one permitted size.
    sizeHints[5] = sizeHints[7] = uint32_t(pixels.width());
    sizeHints[6] = sizeHints[8] = uint32_t(pixels.height());
    sizeHints[17] = XCB_GRAVITY_STATIC;   // a place asked for is the client's
    // Sent before the configure request, so that the new limits and gravity are known when it
    // arrives.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        sizeHints);
    if (clientAt) {
        // The values must follow the order of the mask's bits: x, y, width, height.
        const uint32_t place[] = {uint32_t(clientAt->x()), uint32_t(clientAt->y()), uint32_t(pixels.width()),
                                  uint32_t(pixels.height())};
        xcb_configure_window(c, w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                             place);
    } else {
        const uint32_t size[] = {uint32_t(pixels.width()), uint32_t(pixels.height())};
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    }
    // xcb buffers requests, and no reply is awaited here that would push them out.
    xcb_flush(c);
}

} // namespace platform::x11
