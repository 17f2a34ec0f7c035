// The desktop notification as a notification service on the session bus
// receives it: a service of the test's own, on a bus of the test's own.
#include "ui/desktop_notification.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "window_support.h"

namespace quillmark {
namespace {

// The arguments here must stay in step with the format string in Call: susssasa{sv}i in, one u
// out. GDBus checks an incoming call against this description before it reaches the handler, so
// Call can unpack without checking types itself.
constexpr const char* kInterface =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'>"
    "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
    "</method></interface></node>";

// Holds copies, because the strings Call unpacks belong to the message and do not outlive it.
struct Received {
  std::string application, icon, title, text, desktopEntry;
};

// Answers Notify on its own connection to the bus at `address`, handled
// while the toolkit's loop runs, and records what it was sent.
class NotificationService {
 public:
  explicit NotificationService(const std::string& address) {
    // A connection of its own, opened by address, so the service does not depend on the session
    // bus variable that the test sets later. The message bus flag makes GDBus register with the
    // daemon, without which no name could be owned. On failure connection_ stays null, which Ready
    // reports and the destructor checks.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!connection_) return;
    node_ = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable table{Call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a caller that finds the name also
    // finds Notify. GDBus keeps `this` for Call, which is why the class cannot be copied.
    object_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", node_->interfaces[0],
                                                &table, this, nullptr, nullptr);
    // Returns an id at once, while the name itself is granted later through the running loop.
    // Ready therefore shows that the request was made, not that the name is held.
    name_ = g_bus_own_name_on_connection(connection_, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                                         nullptr, nullptr, nullptr, nullptr);
  }
  ~NotificationService() {
    if (!connection_) return;
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(connection_, object_);
    g_dbus_node_info_unref(node_);
    g_object_unref(connection_);
  }
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  bool Ready() const { return connection_ && object_ && name_; }
  std::vector<Received> received;

 private:
  static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* arguments,
                   GDBusMethodInvocation* invocation, gpointer self) {
    const gchar *application, *icon, *title, *text;
    guint32 replaces;
    GVariant *actions, *hints;
    gint32 timeout;
    // The & strings point into the arguments and must not be freed; the @ containers are new
    // references, released below.
    g_variant_get(arguments, "(&su&s&s&s@as@a{sv}i)", &application, &replaces, &icon, &title, &text, &actions,
                  &hints, &timeout);
    // Stays null when the hint is missing or is no string, and is then recorded as empty.
    const gchar* entry = nullptr;
    g_variant_lookup(hints, "desktop-entry", "&s", &entry);
    static_cast<NotificationService*>(self)->received.push_back(
        {application, icon, title, text, entry ? entry : ""});
    g_variant_unref(actions);
    g_variant_unref(hints);
    // Completes the call with notification id 1 and gives up the invocation, which must not be
    // used afterwards.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
  }

  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint object_ = 0;
  guint name_ = 0;
};

// The notification names the program's desktop entry and icon, so that the
// desktop shows the program's icon and groups it with the program.
TEST(DesktopNotification, NamesTheProgramsDesktopEntryAndIcon) {
  // Destruction runs backwards: the service disconnects first, then the bus goes, and the folder
  // holding its socket goes last.
  const test::TempFolder home;
  const std::string socket = home / "bus";
  const test::RunningProgram bus("/usr/bin/dbus-daemon",
                                 {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket}, home);
  ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10)));
  const std::string address = "unix:path=" + socket;
  NotificationService service(address);
  ASSERT_TRUE(service.Ready());
  // Lets the loop run so that the name request can be answered before anything is sent.
  test::Pump(50);

  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  const bool sent = SendDesktopNotification("Conversion complete", "2 files of 2 converted");
  // Taken back before the assertion, so that a failed send does not leave later tests pointing at
  // this bus.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(sent);
  // Notify is handled only while the loop runs, so waiting means pumping: steps of 20 ms, up to
  // about 5 seconds, ending at the first message.
  for (int waited = 0; service.received.empty() && waited < 5000; waited += 20) test::Pump(20);
  ASSERT_EQ(service.received.size(), 1u);
  const Received& got = service.received.front();
  EXPECT_EQ(got.application, "Quillmark");
  EXPECT_EQ(got.icon, "quillmark");
  EXPECT_EQ(got.desktopEntry, "quillmark");
  EXPECT_EQ(got.title, "Conversion complete");
  EXPECT_EQ(got.text, "2 files of 2 converted");
}

}  // namespace
}  // namespace quillmark
