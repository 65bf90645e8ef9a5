#include "NativeFrame.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

// X11: the client window's place and size from the X server, and the frame the window manager put around it from
// _NET_FRAME_EXTENTS. Moves go to the window manager as _NET_MOVERESIZE_WINDOW with north-west gravity, which
// places the frame's top-left corner, not the client's, at the requested point.
namespace NativeFrame
{

namespace
{

struct Free {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using Owned = std::unique_ptr<Reply, Free>;

xcb_connection_t* connection()
{
    const auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Atoms live as long as the X server; the program talks to one.
template <const char* Name> xcb_atom_t atom(xcb_connection_t* c)
{
    static const xcb_atom_t value = internAtom(c, Name);
    return value;
}

constexpr char FrameExtents[] = "_NET_FRAME_EXTENTS";
constexpr char SupportingWmCheck[] = "_NET_SUPPORTING_WM_CHECK";
constexpr char MoveResizeWindow[] = "_NET_MOVERESIZE_WINDOW";

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    const Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Left, right, top, bottom; nullopt while the window manager has not framed the window (or there is none).
std::optional<std::array<std::uint32_t, 4>> announcedExtents(xcb_connection_t* c, xcb_window_t window)
{
    const Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom<FrameExtents>(c), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    std::array<std::uint32_t, 4> extents{};
    std::memcpy(extents.data(), xcb_get_property_value(reply.get()), 16);
    return extents;
}

std::array<std::uint32_t, 4> frameExtents(xcb_connection_t* c, xcb_window_t window)
{
    return announcedExtents(c, window).value_or(std::array<std::uint32_t, 4>{});
}

bool hasWindowManager(xcb_connection_t* c, xcb_window_t root)
{
    const Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom<SupportingWmCheck>(c), XCB_ATOM_WINDOW, 0, 1), nullptr));
    return reply && xcb_get_property_value_length(reply.get()) == 4;
}

} // namespace

std::optional<QRect> rect(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == nullptr || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry)
        return std::nullopt;
    const Owned<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    const auto [left, right, top, bottom] = frameExtents(c, id);
    return QRect(origin->dst_x - int(left), origin->dst_y - int(top), geometry->width + int(left + right),
                 geometry->height + int(top + bottom));
}

std::optional<QMargins> border(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr || window == nullptr || !window->isWindow() || !window->isVisible() ||
        !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto extents = announcedExtents(c, xcb_window_t(window->winId()));
    if (!extents)
        return std::nullopt;
    const auto [left, right, top, bottom] = *extents;
    return QMargins(int(left), int(top), int(right), int(bottom));
}

bool move(QWidget* window, QPoint topLeft)
{
    xcb_connection_t* c = connection();
    // A window that is not shown is no window manager's yet: Qt places it when it maps it.
    if (c == nullptr || window == nullptr || !window->isWindow() || !window->isVisible() ||
        !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE)
        return false;
    if (!hasWindowManager(c, root)) {
        // No frame and nobody to ask: the client window is the whole window.
        const std::uint32_t place[] = {std::uint32_t(topLeft.x()), std::uint32_t(topLeft.y())};
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_flush(c);
        return true;
    }
    constexpr std::uint32_t NorthWestGravity = 1;
    constexpr std::uint32_t XGiven = 1u << 8;
    constexpr std::uint32_t YGiven = 1u << 9;
    constexpr std::uint32_t FromApplication = 1u << 12;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom<MoveResizeWindow>(c);
    message.data.data32[0] = NorthWestGravity | XGiven | YGiven | FromApplication;
    message.data.data32[1] = std::uint32_t(topLeft.x());
    message.data.data32[2] = std::uint32_t(topLeft.y());
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

bool immediate()
{
    return false;
}

} // namespace NativeFrame
