#include "ui/desktop_notification.h"

#include <gio/gio.h>

#include "engine/settings/product.h"

namespace quillmark {
namespace {

constexpr int kAnswerMilliseconds = 5000;

// The service's answer (the notification's number) is of no use here; a
// missing service is no error worth a word.
void Answered(GObject* bus, GAsyncResult* result, gpointer) {
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (answer) g_variant_unref(answer);
}

}  // namespace

bool SendDesktopNotification(const std::string& title, const std::string& text) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  // A session bus that goes away must not end the program with it, as
  // GIO's shared connection otherwise would.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  if (g_dbus_connection_is_closed(bus)) {
    g_object_unref(bus);
    return false;
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));
  const std::string product(kProductName);
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  GVariant* call = g_variant_new("(susss@asa{sv}i)", product.c_str(), 0u, kDesktopEntry, title.c_str(), text.c_str(),
                                 g_variant_new_strv(nullptr, 0), &hints, -1);
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify", call, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, kAnswerMilliseconds, nullptr, Answered, nullptr);
  g_object_unref(bus);
  return true;
}

}  // namespace quillmark
