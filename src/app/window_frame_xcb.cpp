/*
 * Asks the X11 window manager for a window's frame and passes on its later announcements. The
 * first query that finds an X11 connection checks whether the manager lists frame extents among
 * its supported hints, and if so installs an event filter. From then on each query reads the
 * property from the window itself, while the filter posts an event to the widget whose property
 * changed. Without X11 or that support the answer stays Unknown.
 */
#include "window_frame.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace WindowFrame {
namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Looks the name up without creating it (the 1 is only_if_exists), so a name no client has
// interned gives XCB_ATOM_NONE, as does a failed request. The call waits for the server's reply.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// What the window manager announced on the root window: whether it tells
// frames at all. A manager that does not is left to Qt's own reckoning.
struct Manager {
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    bool tellsFrames = false;
};

bool managerTellsFrames(xcb_connection_t* c, xcb_atom_t frameExtents) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    if (!screen || supported == XCB_ATOM_NONE || frameExtents == XCB_ATOM_NONE) return false;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length comes in bytes and each atom takes four: 240 bytes are 60 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == frameExtents) return true;
    }
    return false;
}

// Hands the window manager's announcements of a frame to the window concerned.
class FrameAnnouncements : public QAbstractNativeEventFilter {
public:
    explicit FrameAnnouncements(xcb_atom_t frameExtents) : frameExtents_(frameExtents) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client, so it is masked off before the
        // type is compared.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->atom != frameExtents_) return false;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // internalWinId() only reads the id; winId() would create a native window for a widget
            // that has none.
            if (window->testAttribute(Qt::WA_WState_Created) && window->internalWinId() == property->window) {
                QCoreApplication::postEvent(window, new QEvent(changedEvent()));
            }
        }
        // False lets Qt go on handling the event, which it needs for its own bookkeeping.
        return false;
    }

private:
    xcb_atom_t frameExtents_;
};

const Manager& manager() {
    // Worked out once and kept, so the filter is installed a single time however many windows ask.
    static const Manager known = [] {
        Manager m;
        xcb_connection_t* c = connection();
        if (!c) return m;
        m.frameExtents = atom(c, "_NET_FRAME_EXTENTS");
        m.tellsFrames = managerTellsFrames(c, m.frameExtents);
        if (m.tellsFrames) {
            // Lives as long as the application; Qt removes it when the application goes.
            QCoreApplication::instance()->installNativeEventFilter(new FrameAnnouncements(m.frameExtents));
        }
        return m;
    }();
    return known;
}

}  // namespace

QEvent::Type changedEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

Frame of(QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->isWindow()) return {};
    const Manager& m = manager();
    if (!m.tellsFrames) return {};
    const auto id = static_cast<xcb_window_t>(window->winId());
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, m.frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Four 32-bit values make 16 bytes. A property not yet set comes back with format 0, so it
    // counts as Pending, like a failed read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return {Answer::Pending, {}};
    }
    // left, right, top, bottom
    const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Capped before the cast: 0xFFFFFFFF would otherwise turn into -1 and make the window grow by
    // its frame.
    const auto side = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 4096)); };
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 30, 4
    // becomes left 1, top 30, right 2, bottom 4.
    return {Answer::Known, QMargins(side(e[0]), side(e[2]), side(e[1]), side(e[3]))};
}

}  // namespace WindowFrame
