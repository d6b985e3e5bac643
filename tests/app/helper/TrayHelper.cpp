// A small system tray for the tests, as a desktop panel provides one: it
// owns the screen's tray selection, announces itself, and docks every icon
// that asks (reparented into its own window and kept in its save-set, so an
// icon goes back to the desktop when the tray ends). It prints "ready" once
// it owns the selection and runs until it is killed.
//
// Run as "quillon_tray_helper wm" it is a small window manager instead, so
// that a window is minimised and brought back as on a desktop: a window
// asking to start minimised, or asking to be minimised, is kept off the
// screen; a task bar's request to activate a window brings it back; the
// window's WM_STATE says which, as a desktop's window manager keeps it. It
// prints "ready" once it manages the screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void Ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

enum WmState : uint32_t { Withdrawn = 0, Normal = 1, Iconic = 3 };

int ManageWindows(xcb_connection_t* c, xcb_screen_t* screen) {
    const xcb_atom_t wmState = Atom(c, "WM_STATE");
    const xcb_atom_t changeState = Atom(c, "WM_CHANGE_STATE");
    const xcb_atom_t activate = Atom(c, "_NET_ACTIVE_WINDOW");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        return 3;   // another window manager runs
    }
    Ready();
    // The window's own wish, read from WM_HINTS when it is first mapped.
    auto startsIconic = [&](xcb_window_t w) {
        xcb_get_property_reply_t* hints = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
        const auto* words = hints ? static_cast<const uint32_t*>(xcb_get_property_value(hints)) : nullptr;
        const bool iconic = words && xcb_get_property_value_length(hints) >= 12 && (words[0] & 2) && words[2] == Iconic;
        std::free(hints);
        return iconic;
    };
    std::map<xcb_window_t, WmState> states;   // a window not in it is withdrawn
    std::set<xcb_window_t> hiding;            // unmapped by us, not by the window
    auto setState = [&](xcb_window_t w, WmState state) {
        states[w] = state;
        const uint32_t value[] = {state, XCB_WINDOW_NONE};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, value);
    };
    auto show = [&](xcb_window_t w) {
        xcb_map_window(c, w);
        setState(w, Normal);
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    };
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST: {
            // A window that maps itself from minimised asks to come back; a
            // withdrawn one starts as its hints say.
            const xcb_window_t w = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
            if (states[w] == Withdrawn && startsIconic(w))
                setState(w, Iconic);
            else
                show(w);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto* e = reinterpret_cast<xcb_configure_request_event_t*>(event);
            uint32_t values[7];
            int n = 0;
            if (e->value_mask & XCB_CONFIG_WINDOW_X) values[n++] = uint32_t(e->x);
            if (e->value_mask & XCB_CONFIG_WINDOW_Y) values[n++] = uint32_t(e->y);
            if (e->value_mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = e->width;
            if (e->value_mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = e->height;
            if (e->value_mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = e->border_width;
            if (e->value_mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = e->sibling;
            if (e->value_mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = e->stack_mode;
            xcb_configure_window(c, e->window, e->value_mask, values);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
            const xcb_window_t w = e->window;
            if (e->type == changeState && e->data.data32[0] == Iconic && states[w] == Normal) {
                hiding.insert(w);
                xcb_unmap_window(c, w);
                setState(w, Iconic);
            } else if (e->type == activate && states[w] != Withdrawn) {
                show(w);
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const xcb_window_t w = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            if (!hiding.erase(w)) setState(w, Withdrawn);
            break;
        }
        default:
            break;
        }
        xcb_flush(c);
        std::free(event);
    }
    return 0;
}

int DockIcons(xcb_connection_t* c, xcb_screen_t* screen, int screenNumber) {
    const xcb_atom_t selection = Atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    const xcb_atom_t opcode = Atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    const xcb_atom_t manager = Atom(c, "MANAGER");

    const xcb_window_t tray = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, tray, screen->root, 0, 0, 240, 32, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, tray);
    xcb_set_selection_owner(c, tray, selection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner == tray;
    std::free(owner);
    if (!owned) return 2;

    xcb_client_message_event_t announce {};
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = screen->root;
    announce.type = manager;
    announce.data.data32[0] = XCB_CURRENT_TIME;
    announce.data.data32[1] = selection;
    announce.data.data32[2] = tray;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
    xcb_flush(c);
    Ready();

    int docked = 0;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // SYSTEM_TRAY_REQUEST_DOCK is opcode 0; the icon's window is the third word.
            if (message->type == opcode && message->data.data32[1] == 0) {
                const xcb_window_t icon = message->data.data32[2];
                xcb_change_save_set(c, XCB_SET_MODE_INSERT, icon);
                xcb_reparent_window(c, icon, tray, int16_t(8 + 32 * docked++), 4);
                xcb_map_window(c, icon);
                xcb_flush(c);
            }
        }
        std::free(event);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    if (argc > 1 && std::strcmp(argv[1], "wm") == 0) return ManageWindows(c, it.data);
    return DockIcons(c, it.data, screenNumber);
}
