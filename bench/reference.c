/* The yardstick of the benchmark: the least a WebKitGTK program can be. One
 * window, one web view, and the address given as the first argument.
 *
 *   bench_reference [--no-acceleration | --same-settings] ADDRESS [NEXT_ADDRESS...]
 *
 * Each Enter pressed in the window loads the next of the further addresses
 * (the last one again once all have been loaded), so that the harness gives
 * this program the same navigation command (a key press through the X server)
 * that it types into the browser's address box.
 * --no-acceleration sets the engine's hardware-acceleration policy to NEVER,
 * to show what the policy alone is worth. --same-settings draws as the browser
 * does where GL could only be software: the policy NEVER and, before the
 * engine starts, WEBKIT_DISABLE_DMABUF_RENDERER=1 (a value already set
 * stands, as it does for the browser).
 *
 * A draw of the web view that takes longer than STALL_MS is reported on
 * standard error ("bench_reference: stall ..."): the engine's UI side blocks
 * its draw for up to half a second waiting for a web process that has not yet
 * answered a change of size. Shown before its load was asked for, the window
 * met that wait in about a third of its starts on two cores; loading first,
 * it has not been seen to, and the harness counts any start that does. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static char** next_addresses = NULL;
static int next_count = 0;
static int next_loaded = 0;

enum { STALL_MS = 250 };
static gint64 draw_began = 0;

static gboolean on_draw_begin(GtkWidget* view, cairo_t* cr, gpointer data) {
  (void)view, (void)cr, (void)data;
  draw_began = g_get_monotonic_time();
  return FALSE;
}

static gboolean on_draw_end(GtkWidget* view, cairo_t* cr, gpointer data) {
  (void)view, (void)cr, (void)data;
  gint64 took = (g_get_monotonic_time() - draw_began) / 1000;
  if (took >= STALL_MS) g_printerr("bench_reference: stall of %" G_GINT64_FORMAT " ms in a draw\n", took);
  return FALSE;
}

static gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer view) {
  (void)window;
  if (next_count == 0) return FALSE;
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), next_addresses[next_loaded]);
  if (next_loaded + 1 < next_count) ++next_loaded;
  return TRUE;
}

int main(int argc, char** argv) {
  gboolean no_acceleration = FALSE;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--no-acceleration") == 0) {
    no_acceleration = TRUE;
    first = 2;
  } else if (argc > 1 && strcmp(argv[1], "--same-settings") == 0) {
    no_acceleration = TRUE;
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    first = 2;
  }
  if (argc <= first) {
    g_printerr("usage: %s [--no-acceleration | --same-settings] ADDRESS [NEXT_ADDRESS...]\n", argv[0]);
    return 2;
  }
  next_addresses = argv + first + 1;
  next_count = argc - first - 1;

  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  /* The size of the browser's page area, so that both draw as much. */
  gtk_window_set_default_size(GTK_WINDOW(window), 611, 327);
  gtk_window_set_title(GTK_WINDOW(window), "bench reference");
  GtkWidget* view = webkit_web_view_new();
  if (no_acceleration)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "draw", G_CALLBACK(on_draw_begin), NULL);
  g_signal_connect_after(view, "draw", G_CALLBACK(on_draw_end), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), view);
  /* The load first: it starts the engine's processes, and the window's first
   * draw then finds the web process up instead of waiting for it. */
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[first]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
