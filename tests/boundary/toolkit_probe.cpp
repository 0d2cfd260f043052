// Compiled as a file of the program would be: it must not find the toolkit's
// headers. tests/boundary/check_boundary.sh builds it and expects the failure.
#include <gtk/gtk.h>

int main() { return GTK_IS_WIDGET(nullptr); }
